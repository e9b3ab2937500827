// SPDX-License-Identifier: MIT
#pragma once
// What the live page's WebAssembly module exports (face_composition_wasm.cpp says what each does).
#include <stdint.h>

extern "C" {
uint8_t* bitmap_table(int32_t bytes);
int32_t take_bitmaps(int32_t bytes);
int32_t* element_field_buffer();
int32_t element_field_count();
int32_t element_capacity();
char* text_bytes();
int32_t text_buffer_capacity();
uint8_t* compose_face(int32_t count, int32_t night, int32_t default_width, int32_t default_height);
int32_t composed_width();
int32_t composed_height();
}
