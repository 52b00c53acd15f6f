#pragma once
// One Modbus request as the technician types it (function, address, count or
// values; numbers decimal or hexadecimal "0x1F", "$1F"), sent on a meter
// client, and its answer as register lines (address, hex, decimal) and, where
// the address starts a record of the register map, as that record. Shared by
// `rovav-cli raw` and the viewer's "Ruční požadavek" window.
//
//   3|4 ADDR COUNT                 read COUNT registers (1..125)
//   6 ADDR VALUE                   write one register
//   16 ADDR VALUE...               write 1..123 registers
//   20 FILE RECORD LENGTH          read a file record (LENGTH 1..123 registers)
//   23 ADDR COUNT VALUE...         write VALUEs at ADDR, then read COUNT at the read address
//
// Threading: the client's callback thread (the UI thread for the viewer).

#include "meter/DUR207Client.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct TZurRawRequest
{
    uint8_t Func = 3;
    uint16_t Addr = 0;
    uint16_t Count = 0;    // FC 20: the record number
    uint16_t ReadAddr = 0; // FC 23: where the answer is read
    std::vector<uint16_t> Values; // FC 20: the record length

    bool IsWrite() const { return Func == 6 || Func == 16 || Func == 23; }
    // The address of the first answer register.
    uint16_t FirstAnswerAddr() const { return Func == 23 ? ReadAddr : Addr; }

    // Parses "FC ADDR COUNT|VALUES..." words (AReadAddr: FC 23's read address,
    // empty for ADDR). Returns the error text, empty when AOut is valid.
    static QString Parse(const QStringList &AWords, const QString &AReadAddr, TZurRawRequest &AOut);
    // A register value 0..65535, decimal or hexadecimal.
    static std::optional<uint16_t> ParseU16(const QString &AText);
};

struct TZurRawAnswer
{
    TMBCBError Code = cbeNoError;
    QString Text;
    std::vector<uint16_t> Registers;
    TModbusReadFileRecResponseData FileRec{};
};

// Sends ARequest once; ADone is called exactly once with the answer.
void SendZurRawRequest(TDUR207Client &AClient, uint8_t AUnit, uint32_t ATimeout, const TZurRawRequest &ARequest,
                       std::function<void(const TZurRawAnswer &)> ADone);

// "unit U fc F address A (meaning)".
QString ZurRawHeadLine(uint8_t AUnit, const TZurRawRequest &ARequest);
// One "ADDR 0xHHHH DEC" line per answer register (FC 20: the index in the record).
QStringList ZurRawRegisterLines(const TZurRawRequest &ARequest, const TZurRawAnswer &AAnswer);
// "record NAME {json}" when the answer is a whole record, empty otherwise.
QString ZurRawRecordLine(const TZurRawRequest &ARequest, const TZurRawAnswer &AAnswer);
