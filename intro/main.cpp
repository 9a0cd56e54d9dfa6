// intro: the art pack's 320x200 intro with its star field and credits.
#include "intro/sequence.h"
#include "platform/services.h"

int main(int argc, char** argv) {
    StartMachine(argc, argv, "intro");
    RunIntro();
    Halt(0);
}
