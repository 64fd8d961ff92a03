-- A host's whole life with the plug-in, in Ardour's Lua session on the Dummy back end (ardour7-lua).
--
-- Usage: ardour7-lua session-life.lua <session folder> <cycles> <mode>
--   mode "life": the plug-in on four MIDI tracks; each cycle rolls the engine while parameters move, saves,
--     closes and reopens the session (every plug-in's parameters and its state chunk as the host saved it must
--     come back unchanged), then removes two plug-ins and adds two new ones. The session is left saved.
--   mode "refused": the plug-in must not be offered (its libraries are missing, so it refuses to start); the
--     session in the folder, saved with the plug-in, is opened, rolled, saved and reopened each cycle.
--   mode "preset": the session in the folder, saved with the plug-in, is opened; the first track's plug-in is
--     saved as the host's preset "SetA", two of its parameters are moved, and the preset is loaded: the call
--     returns (a host that waits for good inside it never prints the step after it), the parameters are back
--     as saved and so is the plug-in's state (the session saved after the load holds the chunk it held when
--     the preset was saved). The session is not saved over.
-- Prints "life: ..." for each step, "FAILED: ..." for each fault and "life: passed" at the end; exits 1 on a
-- fault. The host dying shows as a missing "life: passed".

local folder = arg[1]
local cycles = tonumber(arg[2] or "3")
local mode = arg[3] or "life"
local NAME = "Tarnlow A / Tarnlow B VST"
local SESSION = "life"
local TRACKS = 4

local failures = 0
local function step(text)
  print("life: " .. text)
  io.stdout:flush()
end
local function fail(text)
  print("FAILED: " .. text)
  io.stdout:flush()
  failures = failures + 1
end

-- The file's text, or nil.
local function read_file(path)
  local file = io.open(path, "r")
  if not file then
    return nil
  end
  local text = file:read("a")
  file:close()
  return text
end

-- The state of every processor of the plug-in in a saved session file, by route name: the processor's element
-- as the host wrote it, less the attributes that name the instance (ids, the order of the moment), so that a
-- reopened instance with the same state compares equal.
local function saved_states(snapshot)
  local text = read_file(folder .. "/" .. snapshot .. ".ardour")
  local states = {}
  if not text then
    fail("no session file " .. snapshot .. ".ardour")
    return states
  end
  for route in text:gmatch("<Route .-</Route>") do
    local name = route:match('^<Route[^>]- name="([^"]*)"')
    for processor in route:gmatch("<Processor [^>]-type=\"vst3\".-</Processor>") do
      local state = processor:gsub(' id="[^"]*"', ""):gsub(' active="[^"]*"', "")
      states[name] = (states[name] or "") .. state
    end
  end
  return states
end

local function count(map)
  local n = 0
  for _ in pairs(map) do
    n = n + 1
  end
  return n
end

local function plugin_of(track)
  local processor = track:nth_plugin(0)
  if processor:isnil() or processor:name() ~= NAME then
    return nil
  end
  return processor
end

-- Every parameter value of the track's plug-in, as the host reads it.
local function values(processor)
  local plugin = processor:to_insert():plugin(0)
  local result = {}
  for i = 0, plugin:parameter_count() - 1 do
    local ok = false
    local value
    value, ok = ARDOUR.LuaAPI.get_processor_param(processor, i, ok)
    result[i] = value
  end
  return result
end

local function tracks()
  local list = {}
  for track in Session:get_tracks():iter() do
    list[#list + 1] = track
  end
  table.sort(list, function(a, b) return a:name() < b:name() end)
  return list
end

local function roll(milliseconds)
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(milliseconds * 1000)
  if not Session:transport_rolling() then
    fail("the transport does not roll")
  end
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(50000)
end

local function save(snapshot)
  if Session:save_state(snapshot, false, false, false, false, false) ~= 0 then
    fail("saving " .. snapshot)
  end
end

local function reopen()
  close_session()
  if not load_session(folder, SESSION) then
    fail("the session does not open again")
    return false
  end
  return true
end

AudioEngine:set_backend("None (Dummy)", "", "")

local function refused()
  if not load_session(folder, SESSION) then
    fail("the session saved with the plug-in does not open")
    return
  end
  -- The host knows its plug-ins once a session runs.
  if not ARDOUR.LuaAPI.new_plugin_info(NAME, ARDOUR.PluginType.VST3):isnil() then
    fail("the host offers the plug-in though its libraries are missing")
  end
  step("the plug-in is not offered")
  local before = saved_states(SESSION)
  if count(before) ~= TRACKS then
    fail("the session holds " .. count(before) .. " plug-in states, not " .. TRACKS)
  end
  for cycle = 1, cycles do
    roll(200)
    save("")
    step("cycle " .. cycle .. ": rolled and saved without the plug-in")
    if not reopen() then
      break
    end
    local after = saved_states(SESSION)
    local kept = true
    for name, state in pairs(before) do
      if after[name] ~= state then
        fail("cycle " .. cycle .. ": the host lost the state of " .. name .. "'s plug-in")
        kept = false
      end
    end
    if kept then
      step("cycle " .. cycle .. ": reopened; every plug-in state kept")
    end
  end
  close_session()
end

local function life()
  if not create_session(folder, SESSION, 48000) then
    fail("cannot create a session")
    return
  end
  local info = ARDOUR.LuaAPI.new_plugin_info(NAME, ARDOUR.PluginType.VST3)
  if info:isnil() then
    fail("the host does not offer the plug-in")
    close_session()
    return
  end
  -- Strict I/O stays off: with it, Ardour 7.3's Lua session dies adding MIDI tracks (its own synthesizer too).
  for n = 1, TRACKS do
    local made = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
      ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, info, nil, nil, 1, "Tarnlow " .. n,
      ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
    if made:size() ~= 1 then
      fail("no track " .. n)
    end
  end
  for _, track in ipairs(tracks()) do
    if not plugin_of(track) then
      fail(track:name() .. " has no plug-in")
    end
  end
  step("the plug-in on " .. TRACKS .. " MIDI tracks")

  for cycle = 1, cycles do
    -- Parameters move while the engine runs: the volume, cutoff and resonance of three of each plug-in's parts
    -- get values on their grid (0 to 127 in steps of 1/127), different for every track and cycle.
    Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
    for round = 1, 4 do
      for t, track in ipairs(tracks()) do
        local processor = plugin_of(track)
        if processor then
          for part = 0, 2 do
            local index = part * 14 + ({ 0, 2, 3 })[(t + cycle + round) % 3 + 1]
            local value = ((t * 17 + cycle * 29 + round * 7 + part * 11) % 128) / 127
            ARDOUR.LuaAPI.set_processor_param(processor, index, value)
          end
        end
      end
      ARDOUR.LuaAPI.usleep(60000)
    end
    roll(100)
    local expected = {}
    for _, track in ipairs(tracks()) do
      local processor = plugin_of(track)
      if processor then
        expected[track:name()] = values(processor)
      end
    end
    save("")
    local saved = saved_states(SESSION)
    if count(saved) ~= TRACKS then
      fail("cycle " .. cycle .. ": the saved session holds " .. count(saved) .. " plug-in states, not " .. TRACKS)
    end
    step("cycle " .. cycle .. ": rolled with parameters moving and saved")

    local failures_before = failures
    if not reopen() then
      break
    end
    for _, track in ipairs(tracks()) do
      local processor = plugin_of(track)
      local want = expected[track:name()]
      if not processor then
        fail("cycle " .. cycle .. ": " .. track:name() .. " has no plug-in after reopening")
      elseif want then
        local got = values(processor)
        local differing, first = 0, nil
        for i, value in pairs(want) do
          if got[i] ~= value then
            differing = differing + 1
            if not first or i < first then
              first = i
            end
          end
        end
        if first then
          fail(string.format("cycle %d: %d of %s's parameters differ after reopening; parameter %d is %s, "
            .. "%s when saved", cycle, differing, track:name(), first, tostring(got[first]), tostring(want[first])))
        end
      end
    end
    -- What the reopened plug-ins hand the host is what they were saved with.
    save("reopened")
    local again = saved_states("reopened")
    for name, state in pairs(saved) do
      if again[name] ~= state then
        fail(string.format("cycle %d: %s's plug-in state differs after reopening (%d characters saved, %d "
          .. "after reopening)", cycle, name, #state, #(again[name] or "")))
      end
    end
    roll(100)
    if failures == failures_before then
      step("cycle " .. cycle .. ": reopened; every plug-in's parameters and state as saved")
    end

    -- Two plug-ins go, two new ones come.
    local list = tracks()
    for _, t in ipairs({ (cycle - 1) % TRACKS + 1, cycle % TRACKS + 1 }) do
      local track = list[t]
      local processor = plugin_of(track)
      if not processor or track:remove_processor(processor, nil, true) ~= 0 then
        fail("cycle " .. cycle .. ": cannot remove " .. track:name() .. "'s plug-in")
      end
      local new = ARDOUR.LuaAPI.new_plugin(Session, NAME, ARDOUR.PluginType.VST3, "")
      if new:isnil() or track:add_processor_by_index(new, 0, nil, true) ~= 0 then
        fail("cycle " .. cycle .. ": cannot add a new plug-in to " .. track:name())
      end
    end
    roll(100)
    step("cycle " .. cycle .. ": two plug-ins removed, two new ones added")
  end
  save("")
  close_session()
end

-- The plug-in's state chunk in the snapshot's session file, for the track's route.
local function chunk_of(snapshot, route_name)
  local text = read_file(folder .. "/" .. snapshot .. ".ardour")
  for route in (text or ""):gmatch("<Route .-</Route>") do
    if route:match('^<Route[^>]- name="([^"]*)"') == route_name then
      return route:match("<chunk>(.-)</chunk>")
    end
  end
  return nil
end

local function preset()
  if not load_session(folder, SESSION) then
    fail("the session saved with the plug-in does not open")
    return
  end
  local track = tracks()[1]
  local processor = track and plugin_of(track)
  if not processor then
    fail("the session's first track has no plug-in")
    close_session()
    return
  end
  local plugin = processor:to_insert():plugin(0)
  -- Cutoff 1 and Volume 2, on their grid.
  local moved = { [2] = 100 / 127, [14] = 37 / 127 }
  for index, value in pairs(moved) do
    ARDOUR.LuaAPI.set_processor_param(processor, index, value)
  end
  roll(100)
  local before = values(processor)
  if plugin:save_preset("SetA").label ~= "SetA" then
    fail("the host cannot save the preset SetA")
  end
  save("preset-saved")
  for index, value in pairs(moved) do
    ARDOUR.LuaAPI.set_processor_param(processor, index, value - 20 / 127)
  end
  roll(100)
  step("preset SetA saved, two parameters moved; loading it")
  local loaded = plugin:load_preset(plugin:preset_by_label("SetA"))
  step("the preset's load returned")
  if not loaded then
    fail("the host's load of the preset SetA answered false")
  end
  local after = values(processor)
  for index, value in pairs(before) do
    if after[index] ~= value then
      fail(string.format("parameter %d (%s) is %s after the preset's load, %s when it was saved", index,
        plugin:parameter_label(index), tostring(after[index]), tostring(value)))
    end
  end
  roll(100)
  save("preset-loaded")
  local saved, now = chunk_of("preset-saved", track:name()), chunk_of("preset-loaded", track:name())
  if not saved or saved ~= now then
    fail(string.format("the plug-in's state after the preset's load is not the one saved in it (%d characters "
      .. "saved, %d after the load)", #(saved or ""), #(now or "")))
  end
  if failures == 0 then
    step("the preset is back: every parameter and the plug-in's state")
  end
  close_session()
end

if mode == "refused" then
  refused()
elseif mode == "preset" then
  preset()
else
  life()
end
-- The host ends as it does after a user's session: every plug-in still loaded is let go on the way out.
if failures > 0 then
  os.exit(1)
end
step("passed")
