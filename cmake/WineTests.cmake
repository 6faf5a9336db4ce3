# tallix_add_wine_test(NAME name SOURCES files... LIBS libs...)
# A GoogleTest program of the program's own code, run by CTest under wine64
# through scripts/wine-run.sh (private Xvfb, project Wine prefix and ODBC
# registration), each in a Wine session and on a display of its own. LIBS
# names the library of the folder under test (tallix_toolkit ...
# tallix_mainwindow), which brings the folders below it and no others.
add_library(tallix_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/test_support.cpp)
target_include_directories(tallix_test_support PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(tallix_test_support PUBLIC tallix_toolkit gtest)

function(tallix_add_wine_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE tallix_test_support gtest_main ${T_LIBS})
  add_dependencies(${T_NAME} Scilexer)
  add_test(NAME ${T_NAME}
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh $<TARGET_FILE:${T_NAME}>)
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT 600
                       ENVIRONMENT "TALLIX_BUILD_DIR=${TALLIX_SOURCE_BUILD_DIR}")
endfunction()
