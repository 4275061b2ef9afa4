# Pixel tests that need a real GL context: the RenderGL* tests of bg_tests under a virtual display.
# (Run plainly, without a display, they skip.) Mesa's driver is loaded and unloaded at run time
# and keeps a few allocations to the end, which LeakSanitizer can only report as "unknown module",
# so leak checking is off for these two; the headless tests cover our own code with it on.
find_program(BG_XVFB_RUN xvfb-run)
if(BG_XVFB_RUN)
  add_test(NAME render_gl_pixels
           COMMAND ${BG_XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:bg_tests> --gtest_filter=RenderGL*)
  set_tests_properties(render_gl_pixels PROPERTIES
    ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
    TIMEOUT 300)
  add_test(NAME render_gallery_screenshot
           COMMAND ${CMAKE_COMMAND} -DGAME=$<TARGET_FILE:bastion-gate> -DXVFB=${BG_XVFB_RUN}
                   -DOUT=${CMAKE_BINARY_DIR}/gallery_test.png -P ${CMAKE_SOURCE_DIR}/tests/render_gallery_check.cmake)
  set_tests_properties(render_gallery_screenshot PROPERTIES
    ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
    TIMEOUT 300)
endif()

# A source check that needs no display; this file is the suite's one CMake hook, so it rides here.
add_test(NAME game_does_not_include_panels
         COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR} -P ${CMAKE_SOURCE_DIR}/tests/game_does_not_include_panels.cmake)
