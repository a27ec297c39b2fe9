#pragma once

#include "AudioEngine.h"

#include <QAudioDevice>
#include <QString>

#include <cstdint>
#include <memory>

class QMediaDevices;
class QTimer;
class PlaybackDecoder;
class CaptureSink;

// The engine over Qt Multimedia (devices, capture, playback) and FFmpeg (files).
//
// Recording: the Qt audio source lives on a capture thread of its own and writes into a
// CaptureSink, which only copies into a lock-free ring and measures the peaks. An encoder thread
// drains the ring into the AudioFileWriter and flushes the file twice a second, so a crash loses
// little. Stop and faults finish the file on the encoder thread; faults reach the owner's thread
// as engineError.
//
// Playback: a playback thread owns a QAudioSink that pulls decoded audio from the file as it
// plays.
class QtAudioEngine : public AudioEngine {
    Q_OBJECT

public:
    explicit QtAudioEngine(QObject* parent = nullptr);
    ~QtAudioEngine() override;

    bool OpenSource(const QString& name, libZPlay::TStreamFormat format) override;
    bool OpenSourceW(const QString& path, libZPlay::TStreamFormat format) override;
    bool Close() override;
    bool Play() override;
    bool Stop() override;
    bool Pause() override;
    bool Resume() override;
    int EnumerateInputs() override;
    bool GetInputInfo(int index, InputDeviceInfo* info) override;
    bool SelectInput(int index) override;
    bool SetOutputFile(const QString& path, libZPlay::TStreamFormat format, int flag) override;

    // A recording runs (or is paused).
    bool isRecording() const { return m_recording != nullptr; }
    // A file is being played (or is paused).
    bool isPlaying() const { return m_playback != nullptr; }
    bool isPaused() const;

    // Silence after which a running input counts as lost.
    static constexpr int kNoDataTimeoutMs = 2000;
    // How often the encoder pushes the file to disk.
    static constexpr int kFlushIntervalMs = 500;
    // How often a running recording checks that its input is still listed.
    static constexpr int kDevicePollMs = 100;

    struct Recording;
    struct Playback;

private:
    friend class CaptureSink;
    void publishPeak(int channel, float value) { setPeak(channel, value); }

    bool endRecording(QString* error);
    void endPlayback();
    void onRecordingEnded(quint64 id);
    void onPlaybackEnded(quint64 id, bool failed, const QString& text);
    void onInputsChanged();
    static void encoderMain(QtAudioEngine* engine, Recording* rec);

    enum class Mode { None, Input, File };
    Mode m_mode = Mode::None;

    QMediaDevices* m_devices = nullptr;
    QTimer* m_devicePoll = nullptr;
    int m_selectedInput = 0;
    QAudioDevice m_inputDevice;
    QString m_outputPath;
    libZPlay::TStreamFormat m_outputFormat = libZPlay::sfMp3;
    std::unique_ptr<Recording> m_recording;

    QString m_playPath;
    std::unique_ptr<PlaybackDecoder> m_decoder;
    std::unique_ptr<Playback> m_playback;

    quint64 m_nextId = 1;
};
