#pragma once
// The request an answer is checked against, picked by the first input bytes,
// so one fuzz input covers every kind's answer check. Requests the enqueue
// limits refuse are skipped: the worker never sends them.

#include "modbus/ModbusFrames.h"
#include "modbus/ModbusTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>

inline std::optional<TModbusRequestParams> FuzzRequest(const uint8_t *&AData, size_t &ASize)
{
    using K = TModbusRequestKind;
    static constexpr K kKinds[] = {
        K::ReadHoldingRegister, K::ReadInputRegister,  K::ReadBoolInput,       K::ReadBoolOutput,
        K::ReadHoldingRegisters, K::ReadInputRegisters, K::ReadBoolInputs,     K::ReadBoolOutputs,
        K::ReadFileRecord,       K::WriteRegister,      K::WriteRegisters,     K::ReadWriteRegisters,
        K::WriteBoolOutput,      K::WriteBoolOutputs,
    };
    if (ASize < 3) return std::nullopt;
    TModbusRequestParams p;
    p.Kind = kKinds[AData[0] % std::size(kKinds)];
    const uint16_t n = AData[1];
    p.Addr = AData[2];
    p.Count = n;
    p.Value = uint16_t(n * 257);
    p.BoolValue = n & 1;
    p.Values.assign(n, 0);
    p.Bools.assign(n, false);
    p.FileNo = 1;
    p.RecNo = AData[2];
    p.RecLen = n;
    p.ReadAddr = p.Addr;
    p.ReadCount = n;
    p.WriteAddr = p.Addr;
    p.WriteCount = n % 8;
    p.Values.assign(p.Kind == K::ReadWriteRegisters ? p.WriteCount : n, 0);
    AData += 3;
    ASize -= 3;
    try {
        CheckEnqueueLimits(p);
    } catch (const EModbusError &) {
        return std::nullopt;
    }
    return p;
}

// The worker's use of a checked answer: function echo, exception mapping,
// then the kind's own decoding into values sized for the request.
inline void FuzzUseAnswer(const TModbusRequestParams &AParams, const TModbusPdu &AAnswer)
{
    const TModbusPdu request = BuildRequestPdu(AParams);
    if (CheckAnswerFunction(request.Func, AAnswer) != cbeNoError) return;
    TModbusAnswerValues values = EmptyAnswerValues(AParams);
    if (DecodeAnswer(AParams, AAnswer, values)) {
        // Decoded values must have the size the request asked for.
        const size_t want = AParams.Kind == TModbusRequestKind::ReadWriteRegisters ? AParams.ReadCount : AParams.Count;
        if (!values.Registers.empty() && values.Registers.size() != want && values.Registers.size() != 1)
            __builtin_trap();
        if (!values.Bools.empty() && values.Bools.size() != want && values.Bools.size() != 1)
            __builtin_trap();
    }
}
