// Reads an uncompressed 8-, 24- or 32-bit BMP into a pixel buffer, rows top-down, red-green-blue order.
#pragma once

// buffer: the caller's buffer of larghezza x altezza x byte_pixel bytes (as passed in), or null to have one
// allocated (new[], filled with 255; the caller frees it with delete[]).
// larghezza, altezza: in, the size of the caller's buffer; out, the image size.
// byte_pixel: in, the bytes per pixel wanted; out, what the buffer holds (the file's when the wanted
// count is not wider, else the wanted count: each pixel's file bytes go to the start of its slot).
// Failures log at level 2 and throw: the path, "File non Bitmap", "File Bitmap non 8/24/32bit",
// "Ram allocata troppo poca per Bitmap", "File Bitmap danneggiato".
unsigned char* carica_bmp(const char* percorso, unsigned char* buffer, int& larghezza, int& altezza,
                          int& byte_pixel);
