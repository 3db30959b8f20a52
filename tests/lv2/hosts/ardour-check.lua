-- Run by ardour.sh through ardour7-lua (Ardour 7's headless Lua session tool):
-- a session on the Dummy backend, one stereo track per plug-in with its LV2
-- edition, a preset applied and read back, the transport rolled so that the
-- plug-ins process, and the session saved for ardour7-export.
local dir = os.getenv("SESSION_DIR")
local out = io.stderr
local function say(text) out:write("ardour: " .. text .. "\n") end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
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
for _, c in ipairs(checks) do
  assert(listed[c.uri], "not listed: " .. c.uri)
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
end

-- Roll two seconds: the plug-ins process in the engine's cycles.
s:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(2500000)
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(200000)
say("rolled")

-- Saved for ardour7-export (run next by ardour.sh). Open point: no call of
-- this tool's Lua bindings was found that sets the session range (Location has
-- no constructor here, SimpleExport none either), so the export covers an
-- empty range.
s:save_state("", false, false, false, false, false)
say("saved")
close_session()
