// The ".zur" device list: any file either loads completely or is refused
// with the list's own error, and a loaded list survives a save and reload.
#include "devices/ZurList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *AData, size_t ASize)
{
    const QByteArray bytes(reinterpret_cast<const char *>(AData), qsizetype(ASize));
    TQALList list;
    try {
        list.LoadFromBytes(bytes);
    } catch (const EZurListError &) {
        if (list.Count() != 0) __builtin_trap(); // a refused file must leave the list as it was
        return 0;
    }
    for (int i = 0; i < list.Count(); ++i) {
        (void)list.PortDesc(i);
        (void)list.Captions(i);
    }
    TQALList again;
    again.LoadFromBytes(list.SaveToBytes());
    if (again.Count() != list.Count()) __builtin_trap();
    for (int i = 0; i < list.Count(); ++i)
        if (!(again.Items(i) == list.Items(i))) __builtin_trap();
    return 0;
}
