/*
 * Starts one TComPing per listed port, and each prober records the port name it reports once it
 * answers. A local event loop then waits until every prober has finished or AWaitMs runs out,
 * whichever comes first. Afterwards every prober is stopped and its port closed, and the names are
 * returned in the order of APorts.
 */
#include "AnsweringPorts.h"

#include "ComPing.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

QStringList AnsweringPorts(const QStringList& APorts, int AWaitMs) {
    std::vector<std::unique_ptr<TComPing>> Probers;
    QStringList Answered;
    for (const QString& Port : APorts) {
        auto Prober = std::make_unique<TComPing>(Port);
        TComPing* Raw = Prober.get();
        // A prober stops itself at its first answer, and a name reported twice is listed once. The
        // lambda holds a raw pointer, which stays valid because Probers owns every prober until
        // the function returns.
        Raw->SetOnPortAnswer([Raw, &Answered](const QString& AName) {
            Raw->Terminate();
            if (!Answered.contains(AName))
                Answered << AName;
        });
        Probers.push_back(std::move(Prober));
    }
    // Every port answered or gone (missing, refused): nothing more to wait for.
    QEventLoop Loop;
    QTimer Check;
    QObject::connect(&Check, &QTimer::timeout, &Loop, [&] {
        // Checked once per probe interval, so an early finish is seen at most one interval late.
        if (std::all_of(Probers.begin(), Probers.end(), [](const auto& P) { return P->Finished(); }))
            Loop.quit();
    });
    Check.start(TComPing::kProbeIntervalMs);
    QTimer::singleShot(AWaitMs, &Loop, &QEventLoop::quit);
    Loop.exec();
    // Every prober is stopped and its port closed, including those that answered, so that no port
    // stays open after the search.
    for (auto& Prober : Probers) {
        Prober->Terminate();
        Prober->Port().Close();
    }
    // Answers arrive in whatever order the ports reply, so the list is rebuilt in the caller's
    // order. A reported name that is not in APorts is dropped.
    QStringList Ordered;
    for (const QString& Port : APorts)
        if (Answered.contains(Port))
            Ordered << Port;
    return Ordered;
}
