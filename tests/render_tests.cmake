# Tests that need a real GL context: the RenderGL* cases of bg_tests (their environment is
# BG_DRAWING_ENV, begun in CMakeLists.txt), the same cases under their own display, and the gallery.
# scripts/test runs ctest under a virtual display, so they draw; run plainly without a display the
# RenderGL* cases skip (or fail when CI is set), and render_gl_pixels runs them under its own.
#
# Under the sanitizers, Mesa's driver is loaded and unloaded at run time and keeps a few
# allocations to the end; once unloaded, LeakSanitizer can only report them as "unknown module".
# Preloading the driver keeps it resident, so what it keeps stays reachable or is named and left
# out by tests/lsan.supp, while leak checking stays on for our own code in these tests.
if(BG_SANITIZE)
  find_file(BG_MESA_DRIVER swrast_dri.so
            PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib/dri /usr/lib64/dri NO_DEFAULT_PATH)
  # A shared sanitizer runtime (g++) must come first in the preload list.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE BG_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${BG_ASAN_RUNTIME}")
    set(BG_ASAN_RUNTIME "")
  endif()
  if(BG_MESA_DRIVER)
    if(BG_ASAN_RUNTIME)
      set(BG_MESA_DRIVER "${BG_ASAN_RUNTIME}:${BG_MESA_DRIVER}")
    endif()
    list(APPEND BG_DRAWING_ENV "LD_PRELOAD=${BG_MESA_DRIVER}"
         "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  else()
    message(STATUS "Mesa's swrast_dri.so not found: the drawing tests run without leak checks")
    list(APPEND BG_DRAWING_ENV "ASAN_OPTIONS=detect_leaks=0")
  endif()
endif()
gtest_discover_tests(bg_tests
  TEST_FILTER "${BG_DRAWING_TESTS}"
  TEST_LIST BG_DRAWING_TEST_LIST
  DISCOVERY_TIMEOUT 60)

find_program(BG_XVFB_RUN xvfb-run)
if(BG_XVFB_RUN)
  add_test(NAME render_gl_pixels
           COMMAND ${BG_XVFB_RUN} -a -s "-screen 0 1920x1080x24" $<TARGET_FILE:bg_tests> "--gtest_filter=${BG_DRAWING_TESTS}:-RenderGLScenario*:RenderGLTablet.*")
  set_tests_properties(render_gl_pixels PROPERTIES
    ENVIRONMENT "ALSOFT_DRIVERS=null;SDL_AUDIODRIVER=dummy;ASAN_OPTIONS=detect_leaks=0"
    TIMEOUT 300)  # the scenarios play minutes of a day in a window, and the tablet pictures resize the
                 # window they share: they run once, as their own tests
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
