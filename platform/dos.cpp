#include "platform/machine.h"
bool DosMount(const std::string&, std::string&) {
    return true;
}
void DosCloseAll() {}
int FindFirst(const String255&, uint8_t, SearchRecord&) {
    return 2;
}
int FindNext(SearchRecord&) {
    return 18;
}
String255 GetCurrentDir() {
    return "C:\\ART";
}
void SetBreakCheck(bool on) {
    TheMachine.Dos.BreakCheck = on;
}
int DosOpen(const String255&) {
    return -1;
}
int DosRead(int, uint8_t*, int) {
    return -1;
}
void DosClose(int) {}
const char* DosErrorText() {
    return "";
}
