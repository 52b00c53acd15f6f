#pragma once
// The profile loader on a meter client connected to a simulator embedded in
// the test (Modbus TCP on 127.0.0.1, or RTU on one end of a pseudo-terminal
// pair), with the meter's own records to compare a download against. Lives
// on the test's thread.

#include "DUR207Simulator.h"

#include "meter/DUR207Client.h"
#include "meter/DUR207DateTime.h"
#include "storage/PSLoadData.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

// A started simulator of AMeter: on a free TCP port, or RTU on ARtuDevice.
inline std::unique_ptr<TDUR207Simulator> MakeLoaderSimulator(const TSimMeterOptions &AMeter,
                                                             const QString &ARtuDevice = {})
{
    TSimOptions o;
    o.Meter = AMeter;
    if (ARtuDevice.isEmpty())
        o.TcpPort = 0;
    else
        o.RtuDevice = ARtuDevice;
    auto sim = std::make_unique<TDUR207Simulator>(o);
    sim->Start();
    return sim;
}

struct TLoaderRig
{
    TDUR207Simulator *Sim = nullptr;
    TDUR207Client Client;
    TPSLoadData Loader;
    TDUR207_storage_info Info{};

    bool Open(TDUR207Simulator &ASim, const QString &AClientDevice = {})
    {
        Sim = &ASim;
        Sim->Faults() = TSimFaultPlan();
        bool opened = false, done = false;
        auto cb = [&](bool AOpened, const QString &AError) {
            if (!AOpened)
                qWarning() << "port:" << AError;
            opened = AOpened;
            done = true;
        };
        if (AClientDevice.isEmpty())
            Client.OpenPortTCP(QStringLiteral("127.0.0.1"), Sim->TcpPort(), cb);
        else
            Client.OpenPortSerial(AClientDevice, br115200, ptNONE, cb);
        if (!QTest::qWaitFor([&] { return done; }, 5000) || !opened)
            return false;
        Loader.AttachClient(Client, [] { return uint8_t(1); });
        return ReadInfo();
    }
    bool ReadInfo()
    {
        bool done = false;
        const TBinding binding = Client.Bind(Client.on_zur_read_storage_info,
                                             [&](uint8_t, TMBCBError AError, const QString &,
                                                 const TDUR207_storage_info &AInfo) {
                                                 if (AError == cbeNoError)
                                                     Info = AInfo;
                                                 done = AError == cbeNoError;
                                             });
        Client.zur_read_storage_info(1);
        const bool ok = QTest::qWaitFor([&] { return done; }, 5000);
        Loader.SetStorageInfo(Info);
        return ok;
    }
    // Loads and waits for the end; false on a time-out of the test itself.
    bool Load(uint32_t AFileID, TDateTime AFrom, TDateTime ATo, int AWaitMs = 60000)
    {
        Loader.SetFileID(AFileID);
        QSignalSpy finished(&Loader, &TPSLoadData::Finished);
        Loader.LoadInterval(AFrom, ATo);
        return finished.count() > 0 || finished.wait(AWaitMs);
    }
    // The meter's own records of a profile whose time lies in [AFrom, ATo],
    // in time order, as packed times.
    std::vector<uint32_t> Expected(int AFileID, TDateTime AFrom, TDateTime ATo) const
    {
        const TSimProfile &p = Sim->Meter().Profile(AFileID);
        std::vector<uint32_t> out;
        for (uint32_t k = 0; k < p.Count(); ++k) {
            const uint32_t i = (p.OldestIndex() + k) % p.Count();
            const TDateTime t = UnpackDateTime(p.DateTime(i));
            if (t >= AFrom && t <= ATo)
                out.push_back(p.DateTime(i));
        }
        return out;
    }
    std::vector<uint32_t> LoadedAgg() const
    {
        std::vector<uint32_t> out;
        for (const auto &r : Loader.DataAgg()) {
            const uint32_t dt = r.header.datetime; // packed field: read by value
            out.push_back(dt);
        }
        return out;
    }
};
