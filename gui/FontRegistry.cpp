/*
 * Keeps the process-wide list of registered font faces, one entry per normalised path with a
 * reference count, and answers family lookups from it. Both Register overloads go through Add,
 * which either adds a reference to an existing entry or reads and parses the bytes into a shared
 * TFontFace. Unregister drops a reference and removes the entry at zero. Find scans the newest
 * entry first, and Resolve falls back to the substitute face built from SubstituteFontBytes. Every
 * access to the entry list holds mutex_.
 */
#include "gui/FontRegistry.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <span>

namespace nimbrel::gui {

// The built-in substitute's bytes (SubstituteFont.cpp).
std::span<const std::uint8_t> SubstituteFontBytes();

namespace {

// Case-insensitive per character: "Arial" matches "ARIAL", while names of different length fail
// before any character is compared.
bool SameFamily(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Gives one key per file: "fonts/./x/../A.ttf" becomes "fonts/A.ttf", without touching the file
// system.
std::string NormalPath(const std::string &path) {
  return std::filesystem::path(path).lexically_normal().generic_string();
}

bool ReadFile(const std::string &path, std::vector<std::uint8_t> &out) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f)
    return false;
  // The file was opened at its end, so tellg gives its size. Empty files and files over
  // kMaxFontFileBytes (32 << 20 bytes, 32 MiB) are refused before anything is allocated.
  const std::streamoff size = f.tellg();
  if (size <= 0 || static_cast<std::uintmax_t>(size) > TFontRegistry::kMaxFontFileBytes)
    return false;
  out.resize(static_cast<std::size_t>(size));
  f.seekg(0);
  return static_cast<bool>(f.read(reinterpret_cast<char *>(out.data()), size));
}

} // namespace

TFontRegistry &TFontRegistry::Instance() {
  static TFontRegistry registry;
  return registry;
}

bool TFontRegistry::Register(const std::string &path) { return Add(path, nullptr); }

bool TFontRegistry::Register(const std::string &path, std::span<const std::uint8_t> contents) {
  return Add(path, &contents);
}

// Registers `path` with the given contents, or with what the file holds when
// there are none.
bool TFontRegistry::Add(const std::string &path, const std::span<const std::uint8_t> *contents) {
  if (path.empty())
    return false;
  // The normalised key, not the path as given, is both compared and read.
  const std::string key = NormalPath(path);
  {
    std::lock_guard lock(mutex_);
    for (TEntry &e : entries_)
      if (e.path == key) {
        ++e.references;
        return true;
      }
  }
  // Read and parse outside the lock; a concurrent registration of the same
  // path is folded in below.
  std::vector<std::uint8_t> bytes;
  if (contents) {
    if (contents->empty() || contents->size() > kMaxFontFileBytes)
      return false;
    bytes.assign(contents->begin(), contents->end());
  } else if (!ReadFile(key, bytes)) {
    return false;
  }
  std::shared_ptr<const TFontFace> face = TFontFace::FromBytes(std::move(bytes));
  if (!face)
    return false;
  // Rechecked under the lock because another thread may have added this path while the file was
  // parsed. In that case that entry gains a reference and the face parsed here is dropped.
  std::lock_guard lock(mutex_);
  for (TEntry &e : entries_)
    if (e.path == key) {
      ++e.references;
      return true;
    }
  entries_.push_back({key, 1, std::move(face)});
  return true;
}

bool TFontRegistry::Unregister(const std::string &path) {
  const std::string key = NormalPath(path);
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const TEntry &e) { return e.path == key; });
  if (it == entries_.end())
    return false;
  if (--it->references == 0)
    entries_.erase(it);
  return true;
}

std::shared_ptr<const TFontFace> TFontRegistry::Find(std::string_view family) const {
  if (family.empty())
    return nullptr;
  std::lock_guard lock(mutex_);
  // Scans newest first, so among files naming the same family the one added last wins. A repeated
  // registration only raises an entry's count and does not move it.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if (SameFamily(it->face->Family(), family))
      return it->face;
  return nullptr;
}

std::shared_ptr<const TFontFace> TFontRegistry::Resolve(std::string_view family) const {
  if (auto face = Find(family))
    return face;
  return Substitute();
}

std::shared_ptr<const TFontFace> TFontRegistry::Substitute() {
  // Built once, on the first call, and shared by every later caller.
  static const std::shared_ptr<const TFontFace> face = [] {
    const std::span<const std::uint8_t> bytes = SubstituteFontBytes();
    return TFontFace::FromBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }();
  return face;
}

int TFontRegistry::ReferenceCount(const std::string &path) const {
  const std::string key = NormalPath(path);
  std::lock_guard lock(mutex_);
  for (const TEntry &e : entries_)
    if (e.path == key)
      return e.references;
  return 0;
}

} // namespace nimbrel::gui
