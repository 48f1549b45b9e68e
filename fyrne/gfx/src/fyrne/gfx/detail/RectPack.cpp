// The implementation of stb_rect_pack, the skyline packer of the font atlas.
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
