// In the browser the viewer writes no pictures of whole pieces.
#include "platform/machine/machine.h"

bool WritePiecePicture(const uint8_t*, int, int, bool, std::string& error) {
    error = "pictures of whole pieces are not written in the browser";
    return false;
}
