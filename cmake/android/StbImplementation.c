/* The stb functions the engine calls, compiled once. Debian's package ships them in libstb.so;
   an Android build compiles them from the header-only source. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
