# Installs the build into a fresh prefix under WORK and runs the installed copy from "/" the way a
# player's machine would: headless for 600 frames into a new game, and the survivor generator. HOME and the XDG
# folders point into WORK, so the run never touches the user's saves or preferences.
#   cmake -DBUILD=<build dir> -DWORK=<scratch dir> -P tests/install_check.cmake
if(NOT BUILD OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DBUILD=<build dir> -DWORK=<scratch dir> -P install_check.cmake")
endif()

set(prefix ${WORK}/prefix)
set(home ${WORK}/home)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${home})

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

set(share ${prefix}/share/bastion-gate)
foreach(f bin/bastion-gate
          share/bastion-gate/content/scenes
          share/bastion-gate/content/strings/Localization.csv
          share/applications/bastion-gate.desktop
          share/icons/hicolor/scalable/apps/bastion-gate.svg)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
file(GLOB clips ${share}/sounds/*.wav ${share}/sounds/*/*.wav)
list(LENGTH clips clip_count)
if(clip_count EQUAL 0)
  message(FATAL_ERROR "no generated sound or voice clips in ${share}/sounds")
endif()

# Nothing from the developer's environment may point the game back at the build.
set(ENV{HOME} ${home})
set(ENV{XDG_DATA_HOME} ${home}/data)
set(ENV{XDG_CONFIG_HOME} ${home}/config)
set(ENV{XDG_CACHE_HOME} ${home}/cache)
set(ENV{XDG_STATE_HOME} ${home}/state)
unset(ENV{BG_SOUNDS_DIR})

# Runs the installed game from "/" with the arguments given; leaves its output in `out`.
function(run_installed)
  execute_process(COMMAND ${prefix}/bin/bastion-gate ${ARGN} WORKING_DIRECTORY /
                  RESULT_VARIABLE rc OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 300)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "bastion-gate ${ARGN} exited with ${rc}:\n${stdout}\n${stderr}")
  endif()
  set(out "${stdout}" PARENT_SCOPE)
  set(err "${stderr}" PARENT_SCOPE)
endfunction()

file(REAL_PATH "${prefix}" prefix_real)
# Fails unless the folder in the first group of `pattern` in the game's log lies inside the prefix.
# With `required`, the line itself must be there too.
function(expect_inside_prefix what pattern required)
  string(REGEX MATCH "${pattern}" line "${err}\n${out}")
  if(NOT line)
    if(required)
      message(FATAL_ERROR "the game did not say which ${what} it used:\n${err}")
    endif()
    return()
  endif()
  set(folder "${CMAKE_MATCH_1}")
  file(REAL_PATH "${folder}" folder_real)
  string(FIND "${folder_real}/" "${prefix_real}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "the installed game took its ${what} from ${folder}, outside ${prefix}")
  endif()
endfunction()

run_installed(--headless --frames 600 --new-game)
# An installed game must read its own content and clips, never the source or build tree's.
expect_inside_prefix("content root" "content: ([^\n]*)" ON)
expect_inside_prefix("sound clips" "clips from ([^\n]*)" OFF)
if(NOT EXISTS ${home}/data/bastion-gate)
  message(FATAL_ERROR "the game wrote nothing into its data folder under the test's XDG_DATA_HOME")
endif()

run_installed(--survivors 2 3)
string(REGEX MATCHALL "(^|\n){" records "${out}")
list(LENGTH records n)
if(NOT n EQUAL 3)
  message(FATAL_ERROR "--survivors 2 3 printed ${n} survivors, not 3:\n${out}")
endif()
message(STATUS "the installed game ran from ${prefix}")
