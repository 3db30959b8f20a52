-- Run by ardour.sh through ardour7-lua (Ardour 7's headless Lua session tool):
-- a session on the Dummy backend, one stereo track per plug-in with its LV2
-- edition, a preset applied and read back, two seconds of the backend's sine
-- recorded on both tracks while the plug-ins process (this gives the session
-- its regions and its range), and the session saved for ardour7-export twice:
-- "lv2check" with the plug-ins active, "lv2check-dry" with them deactivated.
local dir = os.getenv("SESSION_DIR")
local out = io.stderr
local function say(text) out:write("ardour: " .. text .. "\n") end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no Dummy backend")
-- The Dummy backend's capture ports play a test signal: a sine.
assert(AudioEngine:set_device_name("Sine Wave") == 0, "no Sine Wave device")
local s = create_session(dir, "lv2check", 48000)
assert(s, "no session")

local listed = {}
for p in ARDOUR.LuaAPI.list_plugins():iter() do
  if string.find(p.unique_id, "nimbrelaudio", 1, true) and p.type == ARDOUR.PluginType.LV2 then
    listed[p.unique_id] = p.name
    say("listed " .. p.name .. " " .. p.unique_id)
  end
end

local checks = {
  { uri = "https://www.nimbrelaudio.com/plugins/twirlix", preset = "Old Spin", expect = { 8, 10, 1.7, 0.01 } },
  { uri = "https://www.nimbrelaudio.com/plugins/quorlin", preset = "Default", expect = { 0 } },
}
local tracks, procs = {}, {}
for _, c in ipairs(checks) do
  assert(listed[c.uri], "not listed: " .. c.uri)
  -- Inputs connected to the backend's capture ports (the last argument).
  local tl = s:new_audio_track(2, 2, nil, 1, listed[c.uri], ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local track = tl:front()
  local proc = ARDOUR.LuaAPI.new_plugin(s, c.uri, ARDOUR.PluginType.LV2, "")
  assert(not proc:isnil(), "cannot load " .. c.uri)
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "cannot insert " .. c.uri)
  local plug = proc:to_insert():plugin(0)
  local pr = plug:preset_by_label(c.preset)
  assert(pr, "no preset " .. c.preset)
  assert(plug:load_preset(pr), "preset not applied: " .. c.preset)
  for i, want in ipairs(c.expect) do
    local got = ARDOUR.LuaAPI.get_processor_param(proc, i - 1, true)
    assert(math.abs(got - want) < 1e-6, string.format("%s parameter %d: %g, not %g", c.uri, i - 1, got, want))
  end
  say("preset '" .. c.preset .. "' applied to " .. listed[c.uri])
  tracks[#tracks + 1] = track
  procs[#procs + 1] = proc
end

-- Record two seconds on both tracks: the plug-ins process in the engine's
-- cycles meanwhile, and the takes give the session its range.
for _, t in ipairs(tracks) do
  t:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
end
s:goto_start(false)
s:maybe_enable_record(false)
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(2000000)
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
s:disable_record(false, false)
-- The takes become regions after the stop, outside the audio thread.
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
local seconds = range:length():samples() / s:nominal_sample_rate()
assert(seconds > 1, string.format("session range of %g s", seconds))
say(string.format("recorded %.2f s on both tracks", seconds))

-- Saved for ardour7-export (run next by ardour.sh): the session with the
-- plug-ins active, and a snapshot with them deactivated to tell their effect.
s:save_state("", false, false, false, false, false)
for _, p in ipairs(procs) do p:deactivate() end
s:save_state("lv2check-dry", false, false, false, false, false)
say("saved")
close_session()
