# "Scilexer.DLL": Scintilla and the few Lexilla lexers the program needs,
# compiled from Debian's scite sources (unpacked into the build folder by
# scripts/install-deps.sh), plus the program's shim in codeview/scilexer/.
set(TALLIX_SCITE_DIR "${TALLIX_SOURCE_BUILD_DIR}/src/scite" CACHE PATH "Unpacked scite sources")
set(SCI_DIR ${TALLIX_SCITE_DIR}/scintilla)
set(LEX_DIR ${TALLIX_SCITE_DIR}/lexilla)
if(NOT EXISTS ${SCI_DIR}/src/Editor.cxx)
  message(FATAL_ERROR "Scintilla sources missing in ${TALLIX_SCITE_DIR}: run scripts/install-deps.sh")
endif()

file(GLOB SCI_CORE_SOURCES ${SCI_DIR}/src/*.cxx)
set(SCI_WIN_SOURCES ${SCI_DIR}/win32/PlatWin.cxx ${SCI_DIR}/win32/ScintillaWin.cxx
    ${SCI_DIR}/win32/HanjaDic.cxx)
file(GLOB LEX_LIB_SOURCES ${LEX_DIR}/lexlib/*.cxx)
# Only the lexers the code view uses.
set(LEX_LEXERS ${LEX_DIR}/lexers/LexVB.cxx)
file(GLOB SCILEXER_SHIM_SOURCES ${PROJECT_SOURCE_DIR}/codeview/scilexer/*.cxx)
if(NOT SCILEXER_SHIM_SOURCES)
  set(SCILEXER_SHIM_SOURCES ${SCI_DIR}/win32/ScintillaDLL.cxx)
endif()

add_library(Scilexer SHARED ${SCI_CORE_SOURCES} ${SCI_WIN_SOURCES} ${LEX_LIB_SOURCES}
            ${LEX_LEXERS} ${SCILEXER_SHIM_SOURCES})
target_include_directories(Scilexer PRIVATE ${SCI_DIR}/include ${SCI_DIR}/src ${SCI_DIR}/win32
                           ${LEX_DIR}/include ${LEX_DIR}/lexlib ${PROJECT_SOURCE_DIR})
target_compile_definitions(Scilexer PRIVATE NDEBUG DISABLE_D2D)
target_compile_options(Scilexer PRIVATE -O2 -w)
target_link_libraries(Scilexer PRIVATE gdi32 user32 imm32 ole32 uuid oleaut32 msimg32)
set_target_properties(Scilexer PROPERTIES PREFIX "" OUTPUT_NAME "Scilexer" SUFFIX ".DLL"
                      CXX_STANDARD 17 RUNTIME_OUTPUT_DIRECTORY ${TALLIX_PROGRAM_DIR})
target_link_options(Scilexer PRIVATE -s)
if(NOT SCILEXER_SHIM_SOURCES STREQUAL "${SCI_DIR}/win32/ScintillaDLL.cxx")
  # The program only loads the DLL and creates "Scintilla" windows, so the
  # shim exports nothing; without this ld would export every symbol.
  target_link_options(Scilexer PRIVATE -Wl,--exclude-all-symbols)
endif()
