# SPDX-License-Identifier: GPL-3.0-or-later
# One place for the compiler policy every target of the project shares.
add_library(lumaret_cfg INTERFACE)
target_compile_features(lumaret_cfg INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(lumaret_cfg INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(lumaret_cfg INTERFACE QT_NO_KEYWORDS QT_NO_FOREACH
  $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
if(LUMARET_SANITIZE)
  target_compile_options(lumaret_cfg INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(lumaret_cfg INTERFACE -fsanitize=address,undefined)
endif()
if(LUMARET_TSAN)
  if(LUMARET_SANITIZE)
    message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
  endif()
  target_compile_options(lumaret_cfg INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(lumaret_cfg INTERFACE -fsanitize=thread)
endif()

# Each source folder is one library; its files are picked up by pattern so that
# adding a file never means editing a shared list.
function(lumaret_library name)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${_src})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC lumaret_cfg ${L_LIBS})
endfunction()
