-- Run by ardour.sh through ardour7-lua, twice. STEP=make: a session on the
-- Dummy backend with one stereo track per VST 3 plug-in; every parameter set
-- and read back; Twirlix's program list applied as a preset; two seconds of
-- the backend's sine recorded while the plug-ins process; the values each
-- parameter is to keep set; the session saved ("vst3check") and a snapshot
-- with the plug-ins deactivated ("vst3check-dry"). STEP=reopen: the session
-- loaded again and every value read back.
local dir = os.getenv("SESSION_DIR")
local step = os.getenv("STEP")
local out = io.stderr
local function say(text) out:write("ardour-vst3: " .. text .. "\n") end

-- name, the values to leave set (in the parameters' own units, Bypass last
-- and off), and a program with the values it gives.
local checks = {
  Twirlix = { keep = { 16, 7, 4.5, 0.02, 0 }, program = "Old Spin", programValues = { 8, 10, 1.7, 0.01 } },
  Quorlin = { keep = { 1, 0 } },
}

local function near(a, b) return math.abs(a - b) <= 1e-4 * math.max(1, math.abs(b)) end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no Dummy backend")
assert(AudioEngine:set_device_name("Sine Wave") == 0, "no Sine Wave device")

if step == "reopen" then
  local s = load_session(dir, "vst3check")
  assert(s, "the session does not load")
  local found = 0
  for r in s:get_routes():iter() do
    local c = checks[r:name()]
    if c then
      local proc = r:nth_plugin(0)
      assert(not proc:isnil(), "no plug-in on " .. r:name())
      assert(proc:to_insert():plugin(0):get_info().type == ARDOUR.PluginType.VST3, r:name() .. " is no VST 3")
      for i, want in ipairs(c.keep) do
        local got = ARDOUR.LuaAPI.get_processor_param(proc, i - 1, true)
        assert(near(got, want), string.format("%s parameter %d reopened as %g, saved as %g", r:name(), i - 1, got, want))
      end
      say("reopened " .. r:name() .. ": every value as saved")
      found = found + 1
      proc = nil
    end
  end
  assert(found == 2, "the session holds " .. found .. " of the two plug-ins")
  collectgarbage()
  close_session()
  return
end

local s = create_session(dir, "vst3check", 48000)
assert(s, "no session")

local listed = {}
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if p.type == ARDOUR.PluginType.VST3 and checks[p.name] then
    listed[p.name] = p.unique_id
    say("listed " .. p.name .. " " .. p.unique_id .. " (" .. p.category .. ")")
  end
end

local tracks, procs = {}, {}
for name, c in pairs(checks) do
  assert(listed[name], "not listed: " .. name)
  local tl = s:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local track = tl:front()
  local proc = ARDOUR.LuaAPI.new_plugin(s, listed[name], ARDOUR.PluginType.VST3, "")
  assert(not proc:isnil(), "cannot load " .. name)
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "cannot insert " .. name)
  local plug = proc:to_insert():plugin(0)
  assert(plug:parameter_count() == #c.keep,
    string.format("%s has %d parameters, not %d", name, plug:parameter_count(), #c.keep))

  -- Each parameter to its lower and upper end and back to a value inside,
  -- read back each time (Ardour's control speaks the parameter's units).
  for i = 0, plug:parameter_count() - 1 do
    local pd = ARDOUR.ParameterDescriptor()
    local _, t = plug:get_parameter_descriptor(i, pd)
    local lower, upper = t[2].lower, t[2].upper
    for _, v in ipairs({ lower, upper, c.keep[i + 1] }) do
      assert(ARDOUR.LuaAPI.set_processor_param(proc, i, v), string.format("%s: cannot set parameter %d", name, i))
      local got = ARDOUR.LuaAPI.get_processor_param(proc, i, true)
      assert(near(got, v), string.format("%s parameter %d (%s): set %g, read %g", name, i, plug:parameter_label(i), v, got))
    end
    say(string.format("%s parameter %d '%s' (%g .. %g) set and read back", name, i, plug:parameter_label(i), lower, upper))
  end

  if c.program then
    local pr = plug:preset_by_label(c.program)
    assert(pr, "no preset " .. c.program .. " (the program list)")
    assert(plug:load_preset(pr), "program not applied: " .. c.program)
    ARDOUR.LuaAPI.usleep(300000) -- a few of the engine's cycles
    local wrong = {}
    for i, want in ipairs(c.programValues) do
      local got = ARDOUR.LuaAPI.get_processor_param(proc, i - 1, true)
      if not near(got, want) then wrong[#wrong + 1] = string.format("parameter %d is %g, not %g", i - 1, got, want) end
    end
    if #wrong == 0 then
      say("program '" .. c.program .. "' applied to " .. name .. " as a preset")
    else
      -- Told as a fault at the end (ardour.sh), after the other checks have run.
      say("FAULT: after the preset '" .. c.program .. "' on " .. name .. ": " .. table.concat(wrong, "; "))
    end
    for i, v in ipairs(c.keep) do ARDOUR.LuaAPI.set_processor_param(proc, i - 1, v) end
  end
  tracks[#tracks + 1] = track
  procs[#procs + 1] = proc
end

-- Two seconds of the backend's sine recorded through both tracks.
for _, t in ipairs(tracks) do t:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup) end
s:goto_start(false)
s:maybe_enable_record(false)
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(2000000)
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
s:disable_record(false, false)
local range
for _ = 1, 50 do
  ARDOUR.LuaAPI.usleep(100000)
  range = s:locations():session_range_location()
  if range and tracks[1]:playlist():n_regions() > 0 and tracks[2]:playlist():n_regions() > 0 then break end
end
for _, t in ipairs(tracks) do
  assert(t:playlist():n_regions() == 1, "no take recorded on " .. t:name())
  t:rec_enable_control():set_value(0, PBD.GroupControlDisposition.NoGroup)
end
assert(range, "the session has no range")
say(string.format("rolled and recorded %.2f s on both tracks", range:length():samples() / s:nominal_sample_rate()))

-- The values read back once more after the roll, then saved.
for k, p in ipairs(procs) do
  local name = tracks[k]:name()
  for i, want in ipairs(checks[name].keep) do
    local got = ARDOUR.LuaAPI.get_processor_param(p, i - 1, true)
    assert(near(got, want), string.format("%s parameter %d is %g after the roll, not %g", name, i - 1, got, want))
  end
end
s:save_state("", false, false, false, false, false)
for _, p in ipairs(procs) do p:deactivate() end
s:save_state("vst3check-dry", false, false, false, false, false)
for _, p in ipairs(procs) do p:activate() end
s:save_state("", false, false, false, false, false)
say("saved")
tracks, procs = nil, nil
collectgarbage()
close_session()
