-- Run by ardour-gui.sh through ardour7-lua: the session that Ardour's GUI
-- opens next. The Dummy backend with its "Sine Wave" device (its capture
-- ports play a sine), one stereo track per plug-in with its LV2 edition as
-- the first processor, inputs connected to the capture ports, and controls
-- set away from the plug-ins' start values, so the editors must open on the
-- session's values: Twirlix 32 coefficients, Process Type 3, LFO Speed 9;
-- Quorlin Mode 1 (RMS). Prints one line per plug-in with the ids the GUI
-- names its plug-in windows by ("P-<route id>-<processor id>").
local dir = os.getenv("SESSION_DIR")
local function say(text) io.stderr:write("ardour-gui: " .. text .. "\n") end

assert(AudioEngine:set_backend("None (Dummy)", "", ""), "no Dummy backend")
assert(AudioEngine:set_device_name("Sine Wave") == 0, "no Sine Wave device")
local s = create_session(dir, "gui", 48000)
assert(s, "no session")

local plugins = {
  { name = "Twirlix", uri = "https://www.nimbrelaudio.com/plugins/twirlix", values = { [0] = 32, [1] = 3, [2] = 9 } },
  { name = "Quorlin", uri = "https://www.nimbrelaudio.com/plugins/quorlin", values = { [0] = 1 } },
}
for _, c in ipairs(plugins) do
  local tl = s:new_audio_track(2, 2, nil, 1, c.name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
  local track = tl:front()
  local proc = ARDOUR.LuaAPI.new_plugin(s, c.uri, ARDOUR.PluginType.LV2, "")
  assert(not proc:isnil(), "cannot load " .. c.uri)
  assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "cannot insert " .. c.uri)
  for i, v in pairs(c.values) do
    assert(ARDOUR.LuaAPI.set_processor_param(proc, i, v), string.format("%s: cannot set parameter %d", c.name, i))
    local got = ARDOUR.LuaAPI.get_processor_param(proc, i, true)
    assert(math.abs(got - v) < 1e-6, string.format("%s parameter %d: %g, not %g", c.name, i, got, v))
  end
  print(string.format("window %s P-%s-%s", c.name, track:to_stateful():id():to_s(), proc:to_stateful():id():to_s()))
  say(c.name .. " loaded, controls set")
end
s:save_state("", false, false, false, false, false)
say("saved")
close_session()
