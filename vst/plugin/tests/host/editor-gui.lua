-- The session of the editor's GUI test, made and read in Ardour's Lua session on the Dummy back end
-- (ardour7-lua); editor-gui.sh drives Ardour's GUI on it in between.
--
-- Usage: ardour7-lua editor-gui.lua <session folder> make <values file>
--          one MIDI track "Synth" with the plug-in, saved; every parameter's value written to the file, one
--          "<index> <value>" a line.
--        ardour7-lua editor-gui.lua <session folder> changed <values file>
--          opens the session as the GUI saved it and prints "changed: <index> <name> <before> <after>" for every
--          parameter whose value differs from the file's, and "plugins: <count>" of the track.
-- Prints "FAILED: ..." for each fault and exits 1 on one.

local folder = arg[1]
local mode = arg[2]
local values_file = arg[3]
local NAME = "Tarnlow A / Tarnlow B VST"
local SESSION = "gui"
local failed = false

local function fail(text)
  print("FAILED: " .. text)
  io.stdout:flush()
  failed = true
end

local function synth()
  for track in Session:get_tracks():iter() do
    if track:name() == "Synth" then
      return track
    end
  end
  return nil
end

local function plugin_count(track)
  local n = 0
  while not track:nth_plugin(n):isnil() do
    n = n + 1
  end
  return n
end

local function values(processor)
  local plugin = processor:to_insert():plugin(0)
  local result = {}
  for i = 0, plugin:parameter_count() - 1 do
    local ok = false
    local value
    value, ok = ARDOUR.LuaAPI.get_processor_param(processor, i, ok)
    result[i] = { value = value, name = plugin:parameter_label(i) }
  end
  return result, plugin:parameter_count()
end

AudioEngine:set_backend("None (Dummy)", "", "")

if mode == "make" then
  if not create_session(folder, SESSION, 48000) then
    fail("cannot create a session")
    os.exit(1)
  end
  local info = ARDOUR.LuaAPI.new_plugin_info(NAME, ARDOUR.PluginType.VST3)
  if info:isnil() then
    fail("the host does not offer the plug-in")
  else
    local made = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
      ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, info, nil, nil, 1, "Synth",
      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
    local track = synth()
    if made:size() ~= 1 or not track or track:nth_plugin(0):isnil() then
      fail("no track with the plug-in")
    else
      local list, count = values(track:nth_plugin(0))
      local file = io.open(values_file, "w")
      for i = 0, count - 1 do
        file:write(i .. " " .. string.format("%.6f", list[i].value) .. "\n")
      end
      file:close()
      print("made: " .. count .. " parameters")
    end
  end
  Session:save_state("", false, false, false, false, false)
  close_session()
elseif mode == "changed" then
  if not load_session(folder, SESSION) then
    fail("the session the GUI saved does not open")
    os.exit(1)
  end
  local track = synth()
  if not track then
    fail("no track Synth")
  else
    print("plugins: " .. plugin_count(track))
    local processor = track:nth_plugin(0)
    if not processor:isnil() and processor:name() == NAME then
      local before = {}
      for line in io.lines(values_file) do
        local index, value = line:match("^(%d+) (%S+)$")
        before[tonumber(index)] = tonumber(value)
      end
      local list, count = values(processor)
      for i = 0, count - 1 do
        local now = list[i].value
        if before[i] == nil or math.abs(now - before[i]) > 0.000002 then
          print(string.format("changed: %d %s %.6f %.6f", i, list[i].name, before[i] or -1, now))
        end
      end
    end
  end
  close_session()
else
  fail("unknown mode " .. tostring(mode))
end
os.exit(failed and 1 or 0)
