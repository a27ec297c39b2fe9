#pragma once

#include "AudioEngine.h"
#include "Dialogs.h"

#include <QFile>
#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

// Dialogs that answer from a script and remember everything they were asked.
class FakeDialogs : public Dialogs {
public:
    struct Shown {
        QString kind;  // warning, information, confirm, input, folder, open
        QString title;
        QString text;
    };
    QList<Shown> shown;
    QList<bool> confirmAnswers;           // taken in order; No when exhausted
    std::optional<QString> folderAnswer;  // nullopt: the user cancels
    QString inputAnswer = QStringLiteral("changed text");
    QString lastFolderStart;

    void warning(QWidget*, const QString& title, const QString& text) override {
        shown.append({QStringLiteral("warning"), title, text});
    }
    void information(QWidget*, const QString& title, const QString& text) override {
        shown.append({QStringLiteral("information"), title, text});
    }
    void notice(QWidget*, const QString& title, const QString& text) override {
        shown.append({QStringLiteral("notice"), title, text});
    }
    bool confirm(QWidget*, const QString& title, const QString& text) override {
        shown.append({QStringLiteral("confirm"), title, text});
        return confirmAnswers.isEmpty() ? false : confirmAnswers.takeFirst();
    }
    QString inputBox(QWidget*, const QString& title, const QString& prompt,
                     const QString& defaultText) override {
        shown.append({QStringLiteral("input"), title, prompt + QLatin1Char('|') + defaultText});
        return inputAnswer;
    }
    bool chooseFolder(QWidget*, QString* folder) override {
        lastFolderStart = *folder;
        shown.append({QStringLiteral("folder"), QString(), *folder});
        if (!folderAnswer) return false;
        *folder = *folderAnswer;
        return true;
    }
    bool openFolder(const QString& folder) override {
        shown.append({QStringLiteral("open"), QString(), folder});
        return true;
    }

    QList<Shown> ofKind(const QString& kind) const {
        QList<Shown> out;
        for (const auto& s : shown)
            if (s.kind == kind) out.append(s);
        return out;
    }
    QStringList texts(const QString& kind) const {
        QStringList out;
        for (const auto& s : ofKind(kind)) out.append(s.text);
        return out;
    }
};

// An engine that records the calls it gets. As a recorder it writes a small file at Play, so
// the window's checks on the output file see what a real recording leaves.
class FakeEngine : public AudioEngine {
public:
    QStringList calls;
    QStringList devices{QStringLiteral("Mic A"), QStringLiteral("Mic B")};
    QSet<QString> failing;  // names of operations that fail
    bool writeFileOnPlay = true;
    QString output;
    bool playing = false;
    bool paused = false;
    // What lastRecording() reports; its path defaults to the output. A second of sound unless a
    // test says otherwise.
    RecordingOutcome outcome{QString(), false, 44100, 0, QString()};
    QString rescueFolder;

    RecordingOutcome lastRecording() const override {
        RecordingOutcome o = outcome;
        if (o.path.isEmpty()) o.path = output;
        return o;
    }
    void setRescueFolder(const QString& folder) override { rescueFolder = folder; }

    bool OpenSource(const QString& name, libZPlay::TStreamFormat format) override {
        return record(QStringLiteral("OpenSource(%1,%2)").arg(name).arg(int(format)),
                      QStringLiteral("OpenSource"));
    }
    bool OpenSourceW(const QString& path, libZPlay::TStreamFormat format) override {
        return record(QStringLiteral("OpenSourceW(%1,%2)").arg(path).arg(int(format)),
                      QStringLiteral("OpenSourceW"));
    }
    bool Close() override { return record(QStringLiteral("Close"), QStringLiteral("Close")); }
    bool Play() override {
        if (!record(QStringLiteral("Play"), QStringLiteral("Play"))) return false;
        playing = true;
        if (writeFileOnPlay && !output.isEmpty()) {
            QFile f(output);
            if (f.open(QIODevice::WriteOnly)) f.write("fake audio");
        }
        return true;
    }
    bool Stop() override {
        playing = paused = false;
        return record(QStringLiteral("Stop"), QStringLiteral("Stop"));
    }
    bool Pause() override {
        paused = true;
        return record(QStringLiteral("Pause"), QStringLiteral("Pause"));
    }
    bool Resume() override {
        paused = false;
        return record(QStringLiteral("Resume"), QStringLiteral("Resume"));
    }
    int EnumerateInputs() override {
        calls.append(QStringLiteral("EnumerateInputs"));
        return int(devices.size());
    }
    bool GetInputInfo(int index, InputDeviceInfo* info) override {
        calls.append(QStringLiteral("GetInputInfo(%1)").arg(index));
        if (index < 0 || index >= devices.size()) return fail(QStringLiteral("no such input"));
        info->deviceName = devices.at(index);
        info->deviceId = QStringLiteral("id:") + devices.at(index);
        return succeed();
    }
    bool SelectInput(int index) override {
        if (!record(QStringLiteral("SelectInput(%1)").arg(index), QStringLiteral("SelectInput")))
            return false;
        if (index < 0 || index >= devices.size()) return fail(QStringLiteral("no such input"));
        return true;
    }
    bool SetOutputFile(const QString& path, libZPlay::TStreamFormat format, int flag) override {
        if (!record(QStringLiteral("SetOutputFile(%1,%2,%3)").arg(path).arg(int(format)).arg(flag),
                    QStringLiteral("SetOutputFile")))
            return false;
        output = path;
        return true;
    }

    void raise(EngineErrorCode code, const QString& text) { emit engineError(int(code), text); }
    // What the input "hears" now, as the engine's peak levels (linear 0..1).
    void setPeaks(float left, float right) {
        setPeak(0, left);
        setPeak(1, right);
    }
    int count(const QString& prefix) const {
        int n = 0;
        for (const auto& c : calls) n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }

private:
    bool record(const QString& call, const QString& op) {
        calls.append(call);
        if (failing.contains(op)) return fail(op + QStringLiteral(" failed: simulated fault"));
        return succeed();
    }
};

// Hands out a recorder and a player and keeps pointers to them for the test.
struct FakeEngines {
    FakeEngine* recorder = nullptr;
    FakeEngine* player = nullptr;
    QStringList recorderDevices{QStringLiteral("Mic A"), QStringLiteral("Mic B")};

    std::unique_ptr<AudioEngine> make() {
        auto e = std::make_unique<FakeEngine>();
        if (!recorder) {
            e->devices = recorderDevices;
            recorder = e.get();
        } else {
            player = e.get();
        }
        return e;
    }
};
