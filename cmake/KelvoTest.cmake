# kelvo_test(NAME <name> SOURCES <files...> LABELS <labels...> [XVFB] [TIMEOUT <s>])
#   One Qt Test executable, registered with CTest. Sources are relative to the
#   calling fragment's folder. Widgets run offscreen; XVFB runs the test under
#   xvfb-run for what needs a real X server (OpenGL). The label "threads" also
#   adds the test to the ThreadSanitizer build of scripts/test.sh.
function(kelvo_test)
  cmake_parse_arguments(T "XVFB" "NAME;TIMEOUT" "SOURCES;LABELS;LIBS" ${ARGN})
  get_filename_component(dir ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
  set(srcs "")
  foreach(s ${T_SOURCES})
    if(IS_ABSOLUTE ${s})
      list(APPEND srcs ${s})
    else()
      list(APPEND srcs ${dir}/${s})
    endif()
  endforeach()
  if(KELVO_FUZZ)
    return()
  endif()
  add_executable(${T_NAME} ${srcs})
  target_link_libraries(${T_NAME} PRIVATE kelvotestsupport kelvocore Qt5::Test kelvo_warnings ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE KELVO_TEST_DATA="${dir}/data" KELVO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(T_XVFB)
    add_test(NAME ${T_NAME} COMMAND xvfb-run -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # A temporary folder of its own: what the program keeps there for the whole
  # machine (the LM-2 lock) must not make tests that run side by side see
  # each other as another program using the device.
  set(tmp ${CMAKE_BINARY_DIR}/testtmp/${T_NAME})
  file(MAKE_DIRECTORY ${tmp})
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "TMPDIR=${tmp};QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1;TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 history_size=7 suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp")
  if(T_XVFB)
    # The X server's platform whatever the caller exported: offscreen has no
    # OpenGL windows and other font metrics than these tests measure.
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "TMPDIR=${tmp};QT_QPA_PLATFORM=xcb;ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1")
  endif()
  if("threads" IN_LIST T_LABELS)
    add_dependencies(kelvo_threaded_tests ${T_NAME})
  endif()
endfunction()

# kelvo_fuzz(NAME <name> SOURCES <files...> CORPUS <dir>)
#   A libFuzzer target (LLVMFuzzerTestOneInput). In the ordinary build it links a
#   small driver that replays every file of the seed corpus, registered as a
#   test labelled "fuzz"; with KELVO_FUZZ (clang) it is a real libFuzzer binary.
function(kelvo_fuzz)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES" ${ARGN})
  get_filename_component(dir ${CMAKE_CURRENT_LIST_FILE} DIRECTORY)
  set(srcs "")
  foreach(s ${F_SOURCES})
    list(APPEND srcs ${dir}/${s})
  endforeach()
  if(NOT IS_ABSOLUTE ${F_CORPUS})
    set(F_CORPUS ${dir}/${F_CORPUS})
  endif()
  if(KELVO_FUZZ)
    add_executable(${F_NAME} ${srcs})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${F_NAME} PRIVATE kelvotestsupport kelvocore)
  else()
    add_executable(${F_NAME} ${srcs} ${CMAKE_SOURCE_DIR}/tests/fuzz/replaymain.cpp)
    target_link_libraries(${F_NAME} PRIVATE kelvotestsupport kelvocore kelvo_warnings)
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${F_CORPUS})
    set_tests_properties(${F_NAME} PROPERTIES LABELS "fuzz" TIMEOUT 300
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
  endif()
endfunction()
