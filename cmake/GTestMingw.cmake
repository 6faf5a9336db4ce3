# GoogleTest for the Windows targets, built from Debian's googletest sources.
set(TALLIX_GTEST_SRC /usr/src/googletest/googletest)
add_library(gtest STATIC ${TALLIX_GTEST_SRC}/src/gtest-all.cc)
target_include_directories(gtest SYSTEM PUBLIC ${TALLIX_GTEST_SRC}/include PRIVATE ${TALLIX_GTEST_SRC})
add_library(gtest_main STATIC ${TALLIX_GTEST_SRC}/src/gtest_main.cc)
target_link_libraries(gtest_main PUBLIC gtest)
