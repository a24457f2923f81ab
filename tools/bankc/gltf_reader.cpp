// The glTF 2.0 reader the bank compiler uses (images are not read: textures come from texture banks).
#define TINYGLTF_IMPLEMENTATION
#include <tiny_gltf.h>
