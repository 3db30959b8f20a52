// The DLLs as a Windows host meets them: loaded with LoadLibraryA, their two
// exported names, the resources in their own resource section, the display
// font registered with the system while the library is loaded, and the
// editors as child windows of a host window.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "host/HostLibrary.h"
#include "tests/windows/PluginFiles.h"
#include "tests/windows/Win32TestSupport.h"

namespace nimbrel::test {

namespace {

using namespace wintest;

// Holds the module that LoadPlugin returns; copying is deleted so each load is released by exactly
// one FreeLibrary, from Free or from the destructor.
class TLibrary {
public:
  explicit TLibrary(const std::string &path) : module_(LoadPlugin(path)) {}
  ~TLibrary() { Free(); }
  TLibrary(const TLibrary &) = delete;
  TLibrary &operator=(const TLibrary &) = delete;
  HMODULE get() const { return module_; }
  // Free may run before the destructor; resetting module_ to null makes the later call do nothing,
  // which lets a test unload the library partway through.
  void Free() {
    if (module_)
      ::FreeLibrary(module_);
    module_ = nullptr;
  }

private:
  HMODULE module_;
};

struct TPngSize {
  std::uint32_t width = 0, height = 0;
};

// PNG's first chunk has 8 signature bytes, a 4-byte length, "IHDR" at offset 12, then a big-endian
// width at 16 and height at 20, so input under 24 bytes or missing either marker gives nullopt.
std::optional<TPngSize> PngHeader(const void *data, DWORD size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto *p = static_cast<const unsigned char *>(data);
  if (size < 24 || std::memcmp(p, kSignature, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0)
    return std::nullopt;
  auto be32 = [](const unsigned char *q) {
    return (std::uint32_t{q[0]} << 24) | (std::uint32_t{q[1]} << 16) | (std::uint32_t{q[2]} << 8) | q[3];
  };
  return TPngSize{be32(p + 16), be32(p + 20)};
}

// A missing resource or a failed lock gives an empty vector, which the font checks below treat as
// "no resource".
std::vector<unsigned char> ResourceBytes(HMODULE module, LPCSTR name, LPCSTR type) {
  HRSRC info = ::FindResourceA(module, name, type);
  if (!info)
    return {};
  HGLOBAL loaded = ::LoadResource(module, info);
  const auto *bytes = static_cast<const unsigned char *>(::LockResource(loaded));
  return bytes ? std::vector<unsigned char>(bytes, bytes + ::SizeofResource(module, info))
               : std::vector<unsigned char>{};
}

TEST(Win32Plugins, BothNamesExportOneEntry) {
  for (const std::string &path : {kTwirlix, kQuorlin}) {
    TLibrary lib(path);
    ASSERT_NE(lib.get(), nullptr) << path;
    const FARPROC first = ::GetProcAddress(lib.get(), "VSTPluginMain");
    const FARPROC second = ::GetProcAddress(lib.get(), "main");
    EXPECT_NE(first, nullptr) << path;
    // Both exported names must resolve to the same address, so a host that looks up either name
    // reaches the same entry function.
    EXPECT_EQ(first, second) << path;
    EXPECT_EQ(::GetProcAddress(lib.get(), "_VSTPluginMain"), nullptr) << path << ": decorated name exported";
  }
}

TEST(Win32Plugins, PicturesAndFontLieInTheDllsOwnResources) {
  struct TPicture {
    const std::string *plugin;
    const char *name;
    std::uint32_t width, height;
  };
  const TPicture pictures[] = {
      {&kTwirlix, "TWIRLIX", 454, 237},       {&kTwirlix, "STITCH", 8001, 127}, {&kQuorlin, "Background", 454, 187},
      {&kQuorlin, "BackgroundOld", 454, 187}, {&kQuorlin, "Bobble", 32, 32},    {&kQuorlin, "Yellow", 10710, 95},
      {&kQuorlin, "Old", 10710, 95},          {&kQuorlin, "StyleOld", 48, 16},  {&kQuorlin, "StyleWhite", 61, 17}};
  // Each picture loads its DLL afresh, and only the dimensions in the PNG header are compared, not
  // the image data.
  for (const TPicture &p : pictures) {
    TLibrary lib(*p.plugin);
    ASSERT_NE(lib.get(), nullptr);
    const std::vector<unsigned char> bytes = ResourceBytes(lib.get(), p.name, MAKEINTRESOURCEA(10)); // RT_RCDATA
    const std::optional<TPngSize> png = PngHeader(bytes.data(), static_cast<DWORD>(bytes.size()));
    ASSERT_TRUE(png) << p.name;
    EXPECT_EQ(png->width, p.width) << p.name;
    EXPECT_EQ(png->height, p.height) << p.name;
  }
  TLibrary spin(kTwirlix);
  std::ifstream file(NIMBREL_DISPLAY_FONT_TTF, std::ios::binary);
  const std::vector<unsigned char> font((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // An empty or unread font file would equal the empty result of a missing resource, so its size
  // is checked before the comparison.
  ASSERT_GT(font.size(), 1000u);
  EXPECT_EQ(ResourceBytes(spin.get(), MAKEINTRESOURCEA(30), "TTFFONT"), font);
  // The meter carries no font.
  TLibrary meter(kQuorlin);
  EXPECT_TRUE(ResourceBytes(meter.get(), MAKEINTRESOURCEA(30), "TTFFONT").empty());
}

TEST(Win32Plugins, FontIsRegisteredWhileTheLibraryIsLoaded) {
  // Wine also lists the build machine's own fonts (which include the display
  // font's family), so the family's absence before and after cannot be seen
  // here: the file is what shows the installation's lifetime.
  const std::set<std::string> before = TempFontFiles();
  TLibrary lib(kTwirlix);
  ASSERT_NE(lib.get(), nullptr);
  std::set<std::string> during = TempFontFiles();
  std::vector<std::string> added;
  // set_difference needs sorted ranges, which std::set provides; exactly one name must be new
  // after the load.
  std::set_difference(during.begin(), during.end(), before.begin(), before.end(), std::back_inserter(added));
  ASSERT_EQ(added.size(), 1u) << "one new FON*.tmp file in the temporary folder";
  EXPECT_EQ(std::filesystem::file_size(added[0]), std::filesystem::file_size(NIMBREL_DISPLAY_FONT_TTF));
  EXPECT_TRUE(FamilyIsInstalled(kDisplayFontFamily));
  // A second load of the same library in the process installs nothing more.
  {
    TLibrary again(kTwirlix);
    // Loading a module that the process already has loaded only raises its reference count, so the
    // library's attach work does not run again and the number of temporary font files stays the
    // same.
    EXPECT_EQ(TempFontFiles().size(), during.size());
  }
  EXPECT_TRUE(FamilyIsInstalled(kDisplayFontFamily)) << "still registered while the library stays loaded";
  // The second handle has already gone out of scope, so this drops the last reference and unloads
  // the DLL, which must delete its file and leave the temporary folder as it was.
  lib.Free();
  EXPECT_FALSE(std::filesystem::exists(added[0])) << added[0];
  EXPECT_EQ(TempFontFiles(), before);
}

// --- Editors in a host window -----------------------------------------------------

struct TEditorCase {
  const std::string *plugin;
  int width, height;
};

// Lets googletest name each parameter by the DLL's file name in its output.
void PrintTo(const TEditorCase &c, std::ostream *os) { *os << std::filesystem::path(*c.plugin).filename().string(); }

// With NIMBREL_SCREENSHOT_DIR set, the window's pixels are kept there as a
// PPM picture for people to look at.
void KeepScreenshot(const std::string &plugin, const std::vector<std::uint32_t> &pixels, int w, int h) {
  const char *dir = std::getenv("NIMBREL_SCREENSHOT_DIR");
  if (!dir || !*dir)
    return;
  std::ofstream out(std::string(dir) + "/" + std::filesystem::path(plugin).stem().string() + "-win32-editor.ppm",
                    std::ios::binary);
  // The picture is a binary PPM: a text header with the width, the height and a maximum of 255,
  // then three bytes per pixel taken from bits 16–23, 8–15 and 0–7, with the top byte dropped.
  out << "P6\n" << w << ' ' << h << "\n255\n";
  for (std::uint32_t p : pixels) {
    const char rgb[3] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                         static_cast<char>(p & 0xFF)};
    out.write(rgb, 3);
  }
}

class Win32Editor : public ::testing::TestWithParam<TEditorCase> {};

TEST_P(Win32Editor, OpensAsChildPaintsLikeTheHeadlessRenderAndGoesAway) {
  const TEditorCase &c = GetParam();
  THostWindow parent;
  if (!parent.get())
    GTEST_SKIP() << "no window station (run under a display)";
  auto plugin = host::TPlugin::Load(*c.plugin);
  plugin->Open();
  plugin->Resume();
  ASSERT_TRUE(plugin->OpenEditor(parent.get()));
  // With no class or title given, this returns the parent's first child, so the test takes the
  // editor to be the parent's only child window.
  HWND child = ::FindWindowExA(parent.get(), nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  char className[128] = {};
  ::GetClassNameA(child, className, sizeof className);
  EXPECT_EQ(std::string(className).rfind("NimbrelEditor", 0), 0u) << className;
  RECT client{};
  ::GetClientRect(child, &client);
  // The client rectangle starts at 0,0, so right and bottom are the width and height the editor
  // must open at.
  EXPECT_EQ(client.right, c.width);
  EXPECT_EQ(client.bottom, c.height);
  const HINSTANCE owner = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrA(child, GWLP_HINSTANCE));
  EXPECT_EQ(owner, ::GetModuleHandleA(std::filesystem::path(*c.plugin).filename().string().c_str()))
      << "the class belongs to the plug-in DLL";

  // Five rounds of idle calls and message pumping give the editor time to paint before its pixels
  // are captured.
  for (int i = 0; i < 5; ++i) {
    plugin->EditorIdle();
    PumpFor(parent.get(), 30);
  }
  const std::vector<std::uint32_t> shown = CaptureClient(child, c.width, c.height);
  KeepScreenshot(*c.plugin, shown, c.width, c.height);
  plugin->CloseEditor();
  // Closing must destroy the child window and unregister its class from the DLL's instance; the
  // check uses the class name read earlier.
  EXPECT_FALSE(::IsWindow(child));
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  EXPECT_FALSE(::GetClassInfoExA(owner, className, &wc)) << "class still registered after the last editor";

  // The same state through the headless backend.
  ASSERT_TRUE(plugin->SelectHeadless());
  // The headless backend opens without a parent window and renders the same editor state into an
  // image of the same size.
  ASSERT_TRUE(plugin->OpenEditor(nullptr));
  plugin->EditorIdle();
  const std::optional<host::TEditorImage> headless = plugin->RenderEditor();
  ASSERT_TRUE(headless);
  ASSERT_EQ(headless->pixels.size(), shown.size());
  int differ = 0;
  // Only the low 24 bits are compared, so a difference in the top byte alone does not count.
  for (std::size_t i = 0; i < shown.size(); ++i)
    differ += (shown[i] & 0xFFFFFF) != (headless->pixels[i] & 0xFFFFFF);
  EXPECT_EQ(differ, 0) << "pixels that differ from the headless render";
  plugin->CloseEditor();
  plugin->Close();
}

// The naming lambda relies on the order of the Values: index 0 is the Twirlix case, so reordering
// them would mislabel the results.
INSTANTIATE_TEST_SUITE_P(BothPlugins, Win32Editor,
                         ::testing::Values(TEditorCase{&kTwirlix, 454, 237}, TEditorCase{&kQuorlin, 454, 187}),
                         [](const auto &info) {
                           return info.index == 0 ? std::string("Twirlix") : std::string("Quorlin");
                         });

TEST(Win32Editor, PressesReachTheFormThroughTheWindow) {
  THostWindow parent;
  if (!parent.get())
    GTEST_SKIP() << "no window station (run under a display)";
  auto plugin = host::TPlugin::Load(kTwirlix);
  plugin->Open();
  ASSERT_TRUE(plugin->OpenEditor(parent.get()));
  HWND child = ::FindWindowExA(parent.get(), nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  // The test only needs parameter 1's display text to change after the press, not to take any
  // particular value.
  const std::string before = plugin->ParameterDisplay(1);
  // A left press and release on the type label (its caption starts at 60, 19).
  const LPARAM at = MAKELPARAM(64, 24);
  ::SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, at);
  // SendMessageA runs the window procedure before it returns, so the mouse capture can be checked
  // straight after each message.
  EXPECT_EQ(::GetCapture(), child) << "the press captures the mouse";
  ::SendMessageA(child, WM_LBUTTONUP, 0, at);
  EXPECT_NE(::GetCapture(), child) << "the release gives it back";
  // Pumping messages and an idle call let any work the press started finish before the parameter
  // is read again.
  PumpFor(parent.get(), 50);
  plugin->EditorIdle();
  EXPECT_NE(plugin->ParameterDisplay(1), before) << "the press stepped the process type";
  plugin->CloseEditor();
  plugin->Close();
}

} // namespace

} // namespace nimbrel::test
