#include "AboutTexts.h"

#include <QCoreApplication>
#include <QStringList>

// Names of products and their copyright lines stay as their owners write them.
QString aboutEulaText() {
    // The list runs heading, product line, blank line, preamble, blank line, then the numbered
    // clauses, one per line. The join adds no newline after the last clause.
    return QStringList{
        QCoreApplication::translate("AboutTexts", "END USER LICENCE AGREEMENT"),
        QStringLiteral("Vospa Audio Recorder v2.0 Ossery"),
        QString(),
        QCoreApplication::translate(
            "AboutTexts",
            "By installing or using Vospa Audio Recorder (\"the Software\") you agree "
            "to the terms below. If you do not agree, do not install or use it."),
        QString(),
        QCoreApplication::translate(
            "AboutTexts",
            "1. Licence. Quorvel Software grants you a free, non-exclusive licence to "
            "install and use the Software on any number of computers, for private or "
            "commercial purposes."),
        QCoreApplication::translate(
            "AboutTexts",
            "2. Your recordings. Everything you record with the Software belongs to "
            "you. The Software keeps a history of your recordings and your settings "
            "on your own computer only; it sends nothing over the network."),
        QCoreApplication::translate(
            "AboutTexts",
            "3. Recording others. You are responsible for obtaining any consent that "
            "the law requires before you record a person or a performance."),
        QCoreApplication::translate(
            "AboutTexts",
            "4. Redistribution. You may copy and distribute the Software unmodified "
            "and free of charge, together with this agreement and the notices on the "
            "\"3rd Party Licences\" tab."),
        QCoreApplication::translate(
            "AboutTexts",
            "5. Third-party components. The Software uses the libraries listed on the "
            "\"3rd-Party\" tab. Each is provided under its own licence, which this "
            "agreement does not change."),
        QCoreApplication::translate(
            "AboutTexts",
            "6. No warranty. The Software is provided \"as is\", without warranty of "
            "any kind, express or implied, including fitness for a particular "
            "purpose. Keep copies of recordings that matter to you."),
        QCoreApplication::translate(
            "AboutTexts",
            "7. Limitation of liability. In no event shall Quorvel Software be liable "
            "for any damages arising from the use of, or the inability to use, the "
            "Software."),
    }
        .join(QLatin1Char('\n'));
}

QString aboutLicencesText() {
    // A divider of 70 '=' characters, built once and reused between all blocks. It reads as a
    // straight line only in a fixed-width font.
    const QString rule(70, QLatin1Char('='));
    return QStringList{
        QCoreApplication::translate(
            "AboutTexts",
            "Vospa Audio Recorder is built on the following libraries. Each keeps its "
            "own copyright and licence."),
        rule,
        QStringLiteral("Qt 6 (Core, GUI, Widgets, Multimedia, SQL)"),
        QStringLiteral("Copyright (C) The Qt Company Ltd. and other contributors."),
        QCoreApplication::translate(
            "AboutTexts", "Used under the GNU Lesser General Public License version 3 (LGPLv3)."),
        rule,
        QStringLiteral("FFmpeg (libavcodec, libavformat, libswresample, libavutil)"),
        QStringLiteral("Copyright (C) the FFmpeg developers."),
        QCoreApplication::translate(
            "AboutTexts",
            "Licensed under the GNU Lesser General Public License version 2.1 or "
            "later; builds that include GPL parts (such as the Debian packages) are "
            "licensed under the GNU General Public License version 2 or later."),
        rule,
        QStringLiteral("LAME MP3 encoder (libmp3lame)"),
        QStringLiteral("Copyright (C) the LAME project developers."),
        QCoreApplication::translate(
            "AboutTexts",
            "Licensed under the GNU Library General Public License version 2 or "
            "later."),
        rule,
        QStringLiteral("Ogg Vorbis (libogg, libvorbis)"),
        QStringLiteral("Copyright (C) Xiph.Org Foundation."),
        QCoreApplication::translate("AboutTexts", "Licensed under the BSD-style Xiph.Org licence."),
        rule,
        QStringLiteral("FLAC (libFLAC)"),
        QStringLiteral("Copyright (C) Josh Coalson and the Xiph.Org Foundation."),
        QCoreApplication::translate("AboutTexts", "Licensed under the BSD-style Xiph.Org licence."),
        rule,
        QStringLiteral("SQLite"),
        QCoreApplication::translate("AboutTexts",
                                    "The authors have dedicated SQLite to the public domain."),
        rule,
        QStringLiteral("SimpleIni"),
        QStringLiteral("Copyright (C) Brodie Thiesfield."),
        QCoreApplication::translate("AboutTexts", "Licensed under the MIT licence."),
        rule,
        QCoreApplication::translate(
            "AboutTexts",
            "The full licence texts are installed with these libraries; on Debian see "
            "/usr/share/doc/<package>/copyright."),
    }
        .join(QLatin1Char('\n'));
}

// Seven credits are returned in display order, and only the first one has primary set.
QList<Credit> aboutCredits() {
    // Translated once per call and shared by every entry, so all credits carry the same
    // description.
    const QString thanks = QCoreApplication::translate(
        "AboutTexts", "For proving us with free access to their library");
    // Each brace list fills Credit in declaration order: caption, description, primary.
    return {
        {QStringLiteral("FFmpeg"), thanks, true},     {QStringLiteral("Qt"), thanks, false},
        {QStringLiteral("LAME"), thanks, false},      {QStringLiteral("Ogg Vorbis"), thanks, false},
        {QStringLiteral("FLAC"), thanks, false},      {QStringLiteral("SQLite"), thanks, false},
        {QStringLiteral("SimpleIni"), thanks, false},
    };
}
