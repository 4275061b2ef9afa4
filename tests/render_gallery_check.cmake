# Runs the gallery for a few frames under a virtual display and checks a screenshot came out.
file(REMOVE ${OUT})
execute_process(COMMAND ${XVFB} -a -s "-screen 0 1920x1080x24" ${GAME} --scene gallery --frames 8 --screenshot ${OUT}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the gallery run failed with ${rc}")
endif()
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "no screenshot written")
endif()
file(SIZE ${OUT} bytes)
# A blank 1280x720 PNG compresses to a few kilobytes; the gallery is far busier than that.
if(bytes LESS 200000)
  message(FATAL_ERROR "the screenshot looks blank (${bytes} bytes)")
endif()
