# SPDX-License-Identifier: MIT
# Reads the module's own resources from its file bytes: the tests check the built module with
# it and the preview bench shows the module's pictures through it.
add_library(kestrawing_resources_reader STATIC
  ${CMAKE_CURRENT_LIST_DIR}/pe_resources.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dib_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/version_info.cpp
)
target_include_directories(kestrawing_resources_reader PUBLIC ${PROJECT_SOURCE_DIR})
