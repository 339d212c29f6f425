#pragma once
// The texts of the headers here are written as UTF-8 and reach the program as code page 932
// bytes: the build writes a code page 932 copy of each header (tools/cp932gen) and every target
// includes the copies. Read as written, a header stops the build here instead of handing the
// window UTF-8 bytes ("字" is three bytes in UTF-8, two in code page 932).
static_assert(sizeof("字") == 3,
              "res/ headers are included through the build's code page 932 copies");
