<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutTexts</name>
    <message>
        <source>END USER LICENCE AGREEMENT</source>
        <translation>ENDBENUTZER-LIZENZVEREINBARUNG</translation>
    </message>
    <message>
        <source>By installing or using Vospa Audio Recorder (&quot;the Software&quot;) you agree to the terms below. If you do not agree, do not install or use it.</source>
        <translation>Indem Sie Vospa Audio Recorder („die Software“) installieren oder verwenden, stimmen Sie den folgenden Bedingungen zu. Wenn Sie nicht zustimmen, installieren und verwenden Sie die Software nicht.</translation>
    </message>
    <message>
        <source>1. Licence. Quorvel Software grants you a free, non-exclusive licence to install and use the Software on any number of computers, for private or commercial purposes.</source>
        <translation>1. Lizenz. Quorvel Software gewährt Ihnen eine kostenlose, nicht ausschließliche Lizenz, die Software auf beliebig vielen Computern für private oder gewerbliche Zwecke zu installieren und zu verwenden.</translation>
    </message>
    <message>
        <source>2. Your recordings. Everything you record with the Software belongs to you. The Software keeps a history of your recordings and your settings on your own computer only; it sends nothing over the network.</source>
        <translation>2. Ihre Aufnahmen. Alles, was Sie mit der Software aufnehmen, gehört Ihnen. Die Software speichert den Verlauf Ihrer Aufnahmen und Ihre Einstellungen nur auf Ihrem eigenen Computer; sie sendet nichts über das Netzwerk.</translation>
    </message>
    <message>
        <source>3. Recording others. You are responsible for obtaining any consent that the law requires before you record a person or a performance.</source>
        <translation>3. Aufnahmen anderer. Sie sind dafür verantwortlich, jede gesetzlich vorgeschriebene Einwilligung einzuholen, bevor Sie eine Person oder eine Darbietung aufnehmen.</translation>
    </message>
    <message>
        <source>4. Redistribution. You may copy and distribute the Software unmodified and free of charge, together with this agreement and the notices on the &quot;3rd Party Licences&quot; tab.</source>
        <translation>4. Weitergabe. Sie dürfen die Software unverändert und kostenlos kopieren und weitergeben, zusammen mit dieser Vereinbarung und den Hinweisen auf der Registerkarte „Lizenzen von Drittanbietern“.</translation>
    </message>
    <message>
        <source>5. Third-party components. The Software uses the libraries listed on the &quot;3rd-Party&quot; tab. Each is provided under its own licence, which this agreement does not change.</source>
        <translation>5. Komponenten von Drittanbietern. Die Software verwendet die auf der Registerkarte „Drittanbieter“ aufgeführten Bibliotheken. Jede steht unter ihrer eigenen Lizenz, die diese Vereinbarung nicht ändert.</translation>
    </message>
    <message>
        <source>6. No warranty. The Software is provided &quot;as is&quot;, without warranty of any kind, express or implied, including fitness for a particular purpose. Keep copies of recordings that matter to you.</source>
        <translation>6. Keine Gewährleistung. Die Software wird „wie besehen“ bereitgestellt, ohne ausdrückliche oder stillschweigende Gewährleistung jeglicher Art, einschließlich der Eignung für einen bestimmten Zweck. Bewahren Sie Kopien von Aufnahmen auf, die Ihnen wichtig sind.</translation>
    </message>
    <message>
        <source>7. Limitation of liability. In no event shall Quorvel Software be liable for any damages arising from the use of, or the inability to use, the Software.</source>
        <translation>7. Haftungsbeschränkung. Quorvel Software haftet in keinem Fall für Schäden, die aus der Verwendung oder der Unmöglichkeit der Verwendung der Software entstehen.</translation>
    </message>
    <message>
        <source>Vospa Audio Recorder is built on the following libraries. Each keeps its own copyright and licence.</source>
        <translation>Vospa Audio Recorder baut auf den folgenden Bibliotheken auf. Jede behält ihr eigenes Urheberrecht und ihre eigene Lizenz.</translation>
    </message>
    <message>
        <source>Used under the GNU Lesser General Public License version 3 (LGPLv3).</source>
        <translation>Verwendet unter der GNU Lesser General Public License Version 3 (LGPLv3).</translation>
    </message>
    <message>
        <source>Licensed under the GNU Lesser General Public License version 2.1 or later; builds that include GPL parts (such as the Debian packages) are licensed under the GNU General Public License version 2 or later.</source>
        <translation>Lizenziert unter der GNU Lesser General Public License Version 2.1 oder später; Builds mit GPL-Teilen (etwa die Debian-Pakete) stehen unter der GNU General Public License Version 2 oder später.</translation>
    </message>
    <message>
        <source>Licensed under the GNU Library General Public License version 2 or later.</source>
        <translation>Lizenziert unter der GNU Library General Public License Version 2 oder später.</translation>
    </message>
    <message>
        <source>Licensed under the BSD-style Xiph.Org licence.</source>
        <translation>Lizenziert unter der BSD-artigen Xiph.Org-Lizenz.</translation>
    </message>
    <message>
        <source>The authors have dedicated SQLite to the public domain.</source>
        <translation>Die Autoren haben SQLite der Gemeinfreiheit (Public Domain) übergeben.</translation>
    </message>
    <message>
        <source>Licensed under the MIT licence.</source>
        <translation>Lizenziert unter der MIT-Lizenz.</translation>
    </message>
    <message>
        <source>The full licence texts are installed with these libraries; on Debian see /usr/share/doc/&lt;package&gt;/copyright.</source>
        <translation>Die vollständigen Lizenztexte werden mit diesen Bibliotheken installiert; unter Debian siehe /usr/share/doc/&lt;Paket&gt;/copyright.</translation>
    </message>
    <message>
        <source>For proving us with free access to their library</source>
        <translation>Dafür, dass sie uns ihre Bibliothek frei zur Verfügung stellen</translation>
    </message>
</context>
<context>
    <name>AudioEngine</name>
    <message>
        <source>Nothing is playing</source>
        <translation>Es wird nichts abgespielt</translation>
    </message>
</context>
<context>
    <name>AudioErrors</name>
    <message>
        <source>the device could not be opened</source>
        <translation>das Gerät konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>the device stopped working</source>
        <translation>das Gerät funktioniert nicht mehr</translation>
    </message>
    <message>
        <source>the device ran out of data</source>
        <translation>dem Gerät sind die Daten ausgegangen</translation>
    </message>
    <message>
        <source>the device failed</source>
        <translation>das Gerät ist ausgefallen</translation>
    </message>
    <message>
        <source>no error</source>
        <translation>kein Fehler</translation>
    </message>
</context>
<context>
    <name>AudioFileWriter</name>
    <message>
        <source>a file or folder of that name already exists</source>
        <translation>eine Datei oder ein Ordner dieses Namens existiert bereits</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Kein Speicherplatz mehr auf dem Gerät</translation>
    </message>
    <message>
        <source>Cannot create the file %1: %2</source>
        <translation>Die Datei %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot write to the file %1: %2</source>
        <translation>In die Datei %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>The wav header written to %1 is not as expected: %2</source>
        <translation>Der in %1 geschriebene WAV-Kopf ist nicht wie erwartet: %2</translation>
    </message>
    <message>
        <source>data offset</source>
        <translation>Datenversatz</translation>
    </message>
    <message>
        <source>The %1 encoder is not available in this FFmpeg build</source>
        <translation>Der Encoder %1 ist in diesem FFmpeg-Build nicht verfügbar</translation>
    </message>
    <message>
        <source>Cannot start the %1 encoder: %2</source>
        <translation>Der Encoder %1 kann nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>Cannot allocate an audio frame: %1</source>
        <translation>Ein Audio-Frame kann nicht angelegt werden: %1</translation>
    </message>
    <message>
        <source>The file %1 is already closed</source>
        <translation>Die Datei %1 ist bereits geschlossen</translation>
    </message>
    <message>
        <source>The encoder failed: %1</source>
        <translation>Der Encoder ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>the folder cannot be made</source>
        <translation>der Ordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>no rescue folder was set</source>
        <translation>es wurde kein Ausweichordner festgelegt</translation>
    </message>
    <message>
        <source>The folder of %1 vanished while recording and the recording could not be saved elsewhere: %2</source>
        <translation>Der Ordner von %1 ist während der Aufnahme verschwunden, und die Aufnahme konnte nicht anderswo gespeichert werden: %2</translation>
    </message>
    <message>
        <source>Unknown recording format code %1</source>
        <translation>Unbekannter Aufnahmeformat-Code %1</translation>
    </message>
    <message>
        <source>No output file name was given</source>
        <translation>Es wurde kein Name für die Ausgabedatei angegeben</translation>
    </message>
    <message>
        <source>A write past the end of the file</source>
        <translation>Ein Schreibzugriff hinter das Ende der Datei</translation>
    </message>
    <message>
        <source>Cannot record %1: %2</source>
        <translation>%1 kann nicht aufgenommen werden: %2</translation>
    </message>
</context>
<context>
    <name>CaptureConverter</name>
    <message>
        <source>the input device delivers an unsupported audio format</source>
        <translation>das Eingabegerät liefert ein nicht unterstütztes Audioformat</translation>
    </message>
    <message>
        <source>cannot convert the input audio: %1</source>
        <translation>der Eingangston kann nicht umgewandelt werden: %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show in Folder</source>
        <translation>Im Ordner anzeigen</translation>
    </message>
    <message>
        <source>Vospa Audio Recorder</source>
        <translation>Vospa Audio Recorder</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Ja</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Nein</translation>
    </message>
</context>
<context>
    <name>FfmpegModule</name>
    <message>
        <source>the program&apos;s FFmpeg module cannot be loaded: %1</source>
        <translation>das FFmpeg-Modul des Programms kann nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>the FFmpeg module %1 belongs to another version of the program</source>
        <translation>das FFmpeg-Modul %1 gehört zu einer anderen Version des Programms</translation>
    </message>
    <message>
        <source>the program&apos;s FFmpeg module is missing (%1)</source>
        <translation>das FFmpeg-Modul des Programms fehlt (%1)</translation>
    </message>
</context>
<context>
    <name>HistoryDb</name>
    <message>
        <source>The history database is not open</source>
        <translation>Die Verlaufsdatenbank ist nicht geöffnet</translation>
    </message>
    <message>
        <source>No history database path given</source>
        <translation>Kein Pfad für die Verlaufsdatenbank angegeben</translation>
    </message>
    <message>
        <source>The SQLite driver (%1) is not available</source>
        <translation>Der SQLite-Treiber (%1) ist nicht verfügbar</translation>
    </message>
    <message>
        <source>Cannot open the history database</source>
        <translation>Die Verlaufsdatenbank kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>The history database is damaged</source>
        <translation>Die Verlaufsdatenbank ist beschädigt</translation>
    </message>
    <message>
        <source>the page check gave no answer</source>
        <translation>die Seitenprüfung lieferte keine Antwort</translation>
    </message>
    <message>
        <source>database disk image is malformed: </source>
        <translation>das Datenbankabbild ist fehlerhaft: </translation>
    </message>
    <message>
        <source> (and %1 more)</source>
        <translation> (und %1 weitere)</translation>
    </message>
    <message>
        <source>Cannot create the history table</source>
        <translation>Die Verlaufstabelle kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot read the history table&apos;s columns</source>
        <translation>Die Spalten der Verlaufstabelle können nicht gelesen werden</translation>
    </message>
    <message>
        <source>The history table has the wrong columns</source>
        <translation>Die Verlaufstabelle hat die falschen Spalten</translation>
    </message>
    <message>
        <source>the table tblData lacks the %1 %2</source>
        <translation>der Tabelle tblData fehlt: %1 %2</translation>
    </message>
    <message>
        <source>column</source>
        <translation>Spalte</translation>
    </message>
    <message>
        <source>columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>Cannot prepare &quot;%1&quot;</source>
        <translation>„%1“ kann nicht vorbereitet werden</translation>
    </message>
    <message>
        <source>Cannot read the history</source>
        <translation>Der Verlauf kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>The history table lacks one of its columns</source>
        <translation>Der Verlaufstabelle fehlt eine ihrer Spalten</translation>
    </message>
    <message>
        <source>Cannot look up a record</source>
        <translation>Ein Eintrag kann nicht gesucht werden</translation>
    </message>
    <message>
        <source>Cannot add the record</source>
        <translation>Der Eintrag kann nicht hinzugefügt werden</translation>
    </message>
    <message>
        <source>Cannot rename the record</source>
        <translation>Der Eintrag kann nicht umbenannt werden</translation>
    </message>
    <message>
        <source>The record is no longer in the history</source>
        <translation>Der Eintrag ist nicht mehr im Verlauf</translation>
    </message>
    <message>
        <source>Cannot remove the record</source>
        <translation>Der Eintrag kann nicht entfernt werden</translation>
    </message>
    <message>
        <source>Cannot put the record back</source>
        <translation>Der Eintrag kann nicht zurückgelegt werden</translation>
    </message>
    <message>
        <source>Cannot clear the history</source>
        <translation>Der Verlauf kann nicht geleert werden</translation>
    </message>
    <message>
        <source>Cannot start the pruning pass</source>
        <translation>Die Bereinigung kann nicht beginnen</translation>
    </message>
    <message>
        <source>Cannot remove a record</source>
        <translation>Ein Eintrag kann nicht entfernt werden</translation>
    </message>
    <message>
        <source>Cannot finish the pruning pass</source>
        <translation>Die Bereinigung kann nicht abgeschlossen werden</translation>
    </message>
</context>
<context>
    <name>PendingHistory</name>
    <message>
        <source>the path is empty</source>
        <translation>der Pfad ist leer</translation>
    </message>
    <message>
        <source>the path holds a control character</source>
        <translation>der Pfad enthält ein Steuerzeichen</translation>
    </message>
    <message>
        <source>the path is not absolute</source>
        <translation>der Pfad ist nicht absolut</translation>
    </message>
    <message>
        <source>the path names no file</source>
        <translation>der Pfad nennt keine Datei</translation>
    </message>
    <message>
        <source>the path is too long</source>
        <translation>der Pfad ist zu lang</translation>
    </message>
    <message>
        <source>Cannot save the pending records in %1: %2</source>
        <translation>Die wartenden Einträge können nicht in %1 gespeichert werden: %2</translation>
    </message>
    <message>
        <source>the folder cannot be created</source>
        <translation>der Ordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>The recording cannot wait for the history: </source>
        <translation>Die Aufnahme kann nicht auf den Verlauf warten: </translation>
    </message>
    <message>
        <source>the queue is full (%1 recordings are waiting)</source>
        <translation>die Warteschlange ist voll (%1 Aufnahmen warten)</translation>
    </message>
    <message>
        <source>the queue is full (its file would grow past %1 bytes)</source>
        <translation>die Warteschlange ist voll (ihre Datei würde größer als %1 Byte)</translation>
    </message>
</context>
<context>
    <name>PlaybackDecoder</name>
    <message>
        <source>Cannot play &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht abgespielt werden: %2</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>Datei nicht vorhanden</translation>
    </message>
    <message>
        <source>the file holds no audio</source>
        <translation>die Datei enthält keinen Ton</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>the audio stream has no usable format</source>
        <translation>der Audiodatenstrom hat kein verwendbares Format</translation>
    </message>
    <message>
        <source>cannot convert the audio: %1</source>
        <translation>der Ton kann nicht umgewandelt werden: %1</translation>
    </message>
    <message>
        <source>the file does not tell its length</source>
        <translation>die Datei gibt ihre Länge nicht an</translation>
    </message>
</context>
<context>
    <name>PreviewSession</name>
    <message>
        <source>Playing &quot;%1&quot; failed: %2</source>
        <translation>Die Wiedergabe von „%1“ ist fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>The sound output could not start: %1</source>
        <translation>Die Tonausgabe konnte nicht starten: %1</translation>
    </message>
    <message>
        <source>There is no audio output device</source>
        <translation>Es gibt kein Audioausgabegerät</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>Keine Datei ist geöffnet</translation>
    </message>
    <message>
        <source>Cannot create the preview&apos;s wake-up signal</source>
        <translation>Das Wecksignal für das Vorhören kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>PulseCapture</name>
    <message>
        <source>No sound server is running</source>
        <translation>Es läuft kein Soundserver</translation>
    </message>
    <message>
        <source>The sound server does not answer</source>
        <translation>Der Soundserver antwortet nicht</translation>
    </message>
    <message>
        <source>the device is no longer available</source>
        <translation>das Gerät ist nicht mehr verfügbar</translation>
    </message>
    <message>
        <source>the device was removed</source>
        <translation>das Gerät wurde entfernt</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>the device is suspended</source>
        <translation>das Gerät ist in Ruhe</translation>
    </message>
    <message>
        <source>the capture was stopped while it started</source>
        <translation>die Erfassung wurde während ihres Starts beendet</translation>
    </message>
    <message>
        <source>the capture&apos;s event loop failed</source>
        <translation>die Ereignisschleife der Erfassung ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>the device was suspended</source>
        <translation>das Gerät wurde in Ruhe versetzt</translation>
    </message>
    <message>
        <source>the sound server went away</source>
        <translation>der Soundserver ist nicht mehr erreichbar</translation>
    </message>
    <message>
        <source>the server is only asked for the recording format</source>
        <translation>beim Server wird nur das Aufnahmeformat angefragt</translation>
    </message>
    <message>
        <source>cannot create the capture&apos;s stop signal</source>
        <translation>das Stoppsignal der Erfassung kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Arbeitsspeicher</translation>
    </message>
</context>
<context>
    <name>PulseClient</name>
    <message>
        <source>no sound server is running</source>
        <translation>es läuft kein Soundserver</translation>
    </message>
    <message>
        <source>the sound server went away</source>
        <translation>der Soundserver ist nicht mehr erreichbar</translation>
    </message>
    <message>
        <source>the sound server does not answer</source>
        <translation>der Soundserver antwortet nicht</translation>
    </message>
</context>
<context>
    <name>PulsePlayback</name>
    <message>
        <source>the sound server ended the playback</source>
        <translation>der Soundserver hat die Wiedergabe beendet</translation>
    </message>
    <message>
        <source>the output device is no longer available</source>
        <translation>das Ausgabegerät ist nicht mehr verfügbar</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genügend Arbeitsspeicher</translation>
    </message>
    <message>
        <source>the playback&apos;s event loop failed</source>
        <translation>die Ereignisschleife der Wiedergabe ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>the preview was stopped while it started</source>
        <translation>das Vorhören wurde während seines Starts beendet</translation>
    </message>
</context>
<context>
    <name>QtAudioModule</name>
    <message>
        <source>the Qt audio module %1 belongs to another version of the program</source>
        <translation>das Qt-Audiomodul %1 gehört zu einer anderen Version des Programms</translation>
    </message>
    <message>
        <source>the program&apos;s Qt audio module cannot be loaded: %1</source>
        <translation>das Qt-Audiomodul des Programms kann nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>the program&apos;s Qt audio module is missing (%1)</source>
        <translation>das Qt-Audiomodul des Programms fehlt (%1)</translation>
    </message>
</context>
<context>
    <name>QtCapture</name>
    <message>
        <source>the device is no longer available</source>
        <translation>das Gerät ist nicht mehr verfügbar</translation>
    </message>
</context>
<context>
    <name>RecentGallery</name>
    <message>
        <source>Recorded on : </source>
        <translation>Aufgenommen am : </translation>
    </message>
    <message>
        <source>Recent Records</source>
        <translation>Letzte Aufnahmen</translation>
    </message>
    <message>
        <source>Recent Records [%1]</source>
        <translation>Letzte Aufnahmen [%1]</translation>
    </message>
</context>
<context>
    <name>RecentRecords</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Please select an item for this operation!</source>
        <translation>Bitte wählen Sie für diesen Vorgang einen Eintrag aus!</translation>
    </message>
    <message>
        <source>File was moved, deleted or changed!
I&apos;m now clearing non existing files........</source>
        <translation>Die Datei wurde verschoben, gelöscht oder geändert!
Nicht mehr vorhandene Dateien werden jetzt entfernt........</translation>
    </message>
    <message>
        <source>The history could not be read.
</source>
        <translation>Der Verlauf konnte nicht gelesen werden.
</translation>
    </message>
    <message>
        <source>The selected record is no longer in the history.</source>
        <translation>Der ausgewählte Eintrag ist nicht mehr im Verlauf.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be played.
%2</source>
        <translation>„%1“ kann nicht abgespielt werden.
%2</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Wiedergabe</translation>
    </message>
    <message>
        <source>Nothing to clear!</source>
        <translation>Nichts zu leeren!</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>All history records will be cleared form this list. 
You will still have your recorded files on your hard disk. 

Continue?</source>
        <translation>Alle Einträge werden aus dieser Liste gelöscht. 
Ihre aufgenommenen Dateien bleiben auf der Festplatte erhalten. 

Fortfahren?</translation>
    </message>
    <message>
        <source>The history could not be cleared.
</source>
        <translation>Der Verlauf konnte nicht geleert werden.
</translation>
    </message>
    <message>
        <source>The history could not be cleaned up.
</source>
        <translation>Der Verlauf konnte nicht bereinigt werden.
</translation>
    </message>
    <message>
        <source>The recording is still being made.</source>
        <translation>Die Aufnahme läuft noch.</translation>
    </message>
    <message>
        <source>The record is no longer in the history.</source>
        <translation>Der Eintrag ist nicht mehr im Verlauf.</translation>
    </message>
    <message>
        <source>Please type a name for the recording.</source>
        <translation>Bitte geben Sie einen Namen für die Aufnahme ein.</translation>
    </message>
    <message>
        <source>A name cannot hold &quot;/&quot; or &quot;\&quot;.</source>
        <translation>Ein Name darf weder „/“ noch „\“ enthalten.</translation>
    </message>
    <message>
        <source>A name cannot hold control characters.</source>
        <translation>Ein Name darf keine Steuerzeichen enthalten.</translation>
    </message>
    <message>
        <source>A name cannot hold any of &lt; &gt; : &quot; | ? *.</source>
        <translation>Ein Name darf keines der Zeichen &lt; &gt; : &quot; | ? * enthalten.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be used as a name.</source>
        <translation>„%1“ kann nicht als Name verwendet werden.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no longer there.</source>
        <translation>„%1“ ist nicht mehr vorhanden.</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in &quot;%2&quot;.</source>
        <translation>Eine Datei namens „%1“ gibt es in „%2“ bereits.</translation>
    </message>
    <message>
        <source>A recording named &quot;%1&quot; is already in the history.</source>
        <translation>Eine Aufnahme namens „%1“ ist bereits im Verlauf.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be renamed: %2</source>
        <translation>„%1“ konnte nicht umbenannt werden: %2</translation>
    </message>
    <message>
        <source>The history could not be changed, so the file keeps its name.
%1</source>
        <translation>Der Verlauf konnte nicht geändert werden, daher behält die Datei ihren Namen.
%1</translation>
    </message>
    <message>
        <source>The history could not be changed (%1), and the file could not get its name back: it is now &quot;%2&quot;.</source>
        <translation>Der Verlauf konnte nicht geändert werden (%1), und die Datei konnte ihren Namen nicht zurückerhalten: Sie heißt jetzt „%2“.</translation>
    </message>
    <message>
        <source>The history could not be changed, so the file was put back.
%1</source>
        <translation>Der Verlauf konnte nicht geändert werden, daher wurde die Datei zurückgelegt.
%1</translation>
    </message>
    <message>
        <source>The history could not be changed (%1); the file is in the trash.</source>
        <translation>Der Verlauf konnte nicht geändert werden (%1); die Datei liegt im Papierkorb.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be moved to the trash (%2).

Delete it for good?</source>
        <translation>„%1“ kann nicht in den Papierkorb verschoben werden (%2).

Endgültig löschen?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be deleted: %2</source>
        <translation>„%1“ konnte nicht gelöscht werden: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; stays in the trash: another file now has its name.</source>
        <translation>„%1“ bleibt im Papierkorb: Eine andere Datei trägt jetzt ihren Namen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be taken out of the trash: %2</source>
        <translation>„%1“ konnte nicht aus dem Papierkorb geholt werden: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is back, but its record could not be put back in the history.
%2</source>
        <translation>„%1“ ist wieder da, aber sein Eintrag konnte nicht in den Verlauf zurückgelegt werden.
%2</translation>
    </message>
</context>
<context>
    <name>RecordDetails</name>
    <message>
        <source>reading...</source>
        <translation>wird gelesen...</translation>
    </message>
    <message>
        <source>unknown (%1)</source>
        <translation>unbekannt (%1)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>%1
Length: %2
Size: %3
Format: %4
Folder: %5</source>
        <translation>%1
Länge: %2
Größe: %3
Format: %4
Ordner: %5</translation>
    </message>
    <message>
        <source>the file is not there</source>
        <translation>die Datei ist nicht vorhanden</translation>
    </message>
</context>
<context>
    <name>RecorderEngine</name>
    <message>
        <source>The input device &quot;%1&quot; is no longer available</source>
        <translation>Das Eingabegerät „%1“ ist nicht mehr verfügbar</translation>
    </message>
    <message>
        <source>Microphone and system audio</source>
        <translation>Mikrofon und Systemton</translation>
    </message>
    <message>
        <source>The last recording is still being saved</source>
        <translation>Die letzte Aufnahme wird noch gespeichert</translation>
    </message>
    <message>
        <source>A recording is running: stop it first</source>
        <translation>Eine Aufnahme läuft: Beenden Sie sie zuerst</translation>
    </message>
    <message>
        <source>There is no input device number %1 (%2 listed)</source>
        <translation>Es gibt kein Eingabegerät Nummer %1 (%2 aufgeführt)</translation>
    </message>
    <message>
        <source>No device record was given</source>
        <translation>Es wurde kein Gerät angegeben</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; is not connected</source>
        <translation>Das Eingabegerät „%1“ ist nicht angeschlossen</translation>
    </message>
    <message>
        <source>Unknown source &quot;%1&quot;: only wavein:// sources can be opened</source>
        <translation>Unbekannte Quelle „%1“: Nur wavein://-Quellen können geöffnet werden</translation>
    </message>
    <message>
        <source>No input device is selected</source>
        <translation>Kein Eingabegerät ist ausgewählt</translation>
    </message>
    <message>
        <source>There is no audio input device</source>
        <translation>Es gibt kein Audioeingabegerät</translation>
    </message>
    <message>
        <source>No file name was given</source>
        <translation>Es wurde kein Dateiname angegeben</translation>
    </message>
    <message>
        <source>Unknown recording format code %1</source>
        <translation>Unbekannter Aufnahmeformat-Code %1</translation>
    </message>
    <message>
        <source>No output file name was given</source>
        <translation>Es wurde kein Name für die Ausgabedatei angegeben</translation>
    </message>
    <message>
        <source>No source is open</source>
        <translation>Keine Quelle ist geöffnet</translation>
    </message>
    <message>
        <source>No output file is set</source>
        <translation>Keine Ausgabedatei ist festgelegt</translation>
    </message>
    <message>
        <source>No input is open</source>
        <translation>Kein Eingang ist geöffnet</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be recorded now: there is no microphone or no output to listen to</source>
        <translation>„%1“ kann jetzt nicht aufgenommen werden: Es gibt kein Mikrofon oder keine Ausgabe zum Mithören</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>Nothing is playing or recording</source>
        <translation>Es wird nichts abgespielt oder aufgenommen</translation>
    </message>
    <message>
        <source>The microphone was disconnected at %1 (%2): from then on the recording holds system audio only.</source>
        <translation>Das Mikrofon wurde um %1 getrennt (%2): Ab da enthält die Aufnahme nur den Systemton.</translation>
    </message>
    <message>
        <source>System audio was lost at %1 (%2): from then on the recording holds the microphone only.</source>
        <translation>Der Systemton ging um %1 verloren (%2): Ab da enthält die Aufnahme nur das Mikrofon.</translation>
    </message>
    <message>
        <source>The microphone was disconnected; system audio is still being recorded</source>
        <translation>Das Mikrofon wurde getrennt; der Systemton wird weiter aufgenommen</translation>
    </message>
    <message>
        <source>System audio can no longer be recorded; the microphone is still being recorded</source>
        <translation>Der Systemton kann nicht mehr aufgenommen werden; das Mikrofon wird weiter aufgenommen</translation>
    </message>
    <message>
        <source>Nothing is playing</source>
        <translation>Es wird nichts abgespielt</translation>
    </message>
</context>
<context>
    <name>RecorderTray</name>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Show window</source>
        <translation>Fenster anzeigen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Not recording</source>
        <translation>Keine Aufnahme</translation>
    </message>
    <message>
        <source>Recording %1</source>
        <translation>Aufnahme %1</translation>
    </message>
    <message>
        <source>Paused at %1</source>
        <translation>Angehalten bei %1</translation>
    </message>
    <message>
        <source>Saving the recording...</source>
        <translation>Die Aufnahme wird gespeichert...</translation>
    </message>
    <message>
        <source>Vospa Audio Recorder</source>
        <translation>Vospa Audio Recorder</translation>
    </message>
</context>
<context>
    <name>RecordingController</name>
    <message>
        <source>at %1 and %2 more times</source>
        <translation>um %1 und %2 weitere Male</translation>
    </message>
    <message>
        <source>at %1</source>
        <translation>um %1</translation>
    </message>
    <message>
        <source>at %1 and %2</source>
        <translation>um %1 und %2</translation>
    </message>
    <message>
        <source>%1 characters; at most %2 fit</source>
        <translation>%1 Zeichen; höchstens %2 passen</translation>
    </message>
    <message>
        <source>the name &quot;%1...&quot; is longer than %2 characters</source>
        <translation>der Name „%1...“ ist länger als %2 Zeichen</translation>
    </message>
    <message>
        <source>A recording is already running.</source>
        <translation>Eine Aufnahme läuft bereits.</translation>
    </message>
    <message>
        <source>Please choose an output format on the Settings page before recording.</source>
        <translation>Bitte wählen Sie vor der Aufnahme auf der Seite Einstellungen ein Ausgabeformat.</translation>
    </message>
    <message>
        <source>Please choose a destination folder on the Settings page before recording.</source>
        <translation>Bitte wählen Sie vor der Aufnahme auf der Seite Einstellungen einen Zielordner.</translation>
    </message>
    <message>
        <source>The destination folder&apos;s path is too long for the file system (%1).
Please choose a shorter destination folder on the Settings page.</source>
        <translation>Der Pfad des Zielordners ist für das Dateisystem zu lang (%1).
Bitte wählen Sie auf der Seite Einstellungen einen kürzeren Zielordner.</translation>
    </message>
    <message>
        <source>The destination folder &quot;%1&quot; does not exist and could not be created.</source>
        <translation>Der Zielordner „%1“ existiert nicht und konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Crash recovery is off for this recording: the note that lets it be recovered after a crash could not be written (%1).
The recording goes on.</source>
        <translation>Die Wiederherstellung nach einem Absturz ist für diese Aufnahme aus: Die Notiz, mit der sie nach einem Absturz wiederhergestellt wird, konnte nicht geschrieben werden (%1).
Die Aufnahme läuft weiter.</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; is no longer available.%2
Please choose the input to record from on the Settings page.</source>
        <translation>Das Eingabegerät „%1“ ist nicht mehr verfügbar.%2
Bitte wählen Sie auf der Seite Einstellungen den Eingang für die Aufnahme.</translation>
    </message>
    <message>
        <source>The input device could not be selected.</source>
        <translation>Das Eingabegerät konnte nicht ausgewählt werden.</translation>
    </message>
    <message>
        <source>The input device could not be opened.</source>
        <translation>Das Eingabegerät konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The output file could not be created.</source>
        <translation>Die Ausgabedatei konnte nicht angelegt werden.</translation>
    </message>
    <message>
        <source>The recording could not be started.</source>
        <translation>Die Aufnahme konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>The recording&apos;s file &quot;%1&quot; is gone: its folder was deleted, renamed or unmounted.
The recording goes on and nothing is lost: at Stop it is saved again in that folder, or, if the folder cannot be made again, in &quot;%2&quot;.</source>
        <translation>Die Datei der Aufnahme „%1“ ist verschwunden: Ihr Ordner wurde gelöscht, umbenannt oder ausgehängt.
Die Aufnahme läuft weiter und nichts geht verloren: Bei Stopp wird sie wieder in diesem Ordner gespeichert oder, falls der Ordner nicht neu angelegt werden kann, in „%2“.</translation>
    </message>
    <message>
        <source>The recording could not be started.
</source>
        <translation>Die Aufnahme konnte nicht gestartet werden.
</translation>
    </message>
    <message>
        <source>The recording &quot;%1&quot; could not be saved.%2</source>
        <translation>Die Aufnahme „%1“ konnte nicht gespeichert werden.%2</translation>
    </message>
    <message>
        <source>The recording held no sound and was not kept.</source>
        <translation>Die Aufnahme enthielt keinen Ton und wurde nicht behalten.</translation>
    </message>
    <message>
        <source>The recording stopped: %1</source>
        <translation>Die Aufnahme wurde beendet: %1</translation>
    </message>
    <message>
        <source>The recording stopped: %1
What was recorded until then is saved as &quot;%2&quot;.</source>
        <translation>Die Aufnahme wurde beendet: %1
Was bis dahin aufgenommen wurde, ist als „%2“ gespeichert.</translation>
    </message>
    <message>
        <source>The folder of the recording vanished while it was recorded. Nothing was lost: the recording was saved as &quot;%1&quot;.</source>
        <translation>Der Ordner der Aufnahme ist während der Aufnahme verschwunden. Nichts ging verloren: Die Aufnahme wurde als „%1“ gespeichert.</translation>
    </message>
    <message>
        <source>%1 seconds of sound were lost in this recording: the computer could not write the audio as fast as it came in.</source>
        <translation>In dieser Aufnahme gingen %1 Sekunden Ton verloren: Der Computer konnte den Ton nicht so schnell schreiben, wie er ankam.</translation>
    </message>
    <message>
        <source>%1 seconds of sound were lost %2: the computer or the sound server could not keep up for a while.</source>
        <translation>%1 Sekunden Ton gingen verloren, %2: Der Computer oder der Soundserver konnte eine Weile nicht mithalten.</translation>
    </message>
    <message>
        <source>The recording may be incomplete.
</source>
        <translation>Die Aufnahme ist möglicherweise unvollständig.
</translation>
    </message>
    <message>
        <source>The recording was saved as &quot;%1&quot;, but it could not be added to the history.
%2</source>
        <translation>Die Aufnahme wurde als „%1“ gespeichert, konnte aber nicht zum Verlauf hinzugefügt werden.
%2</translation>
    </message>
    <message>
        <source>The recording was saved as &quot;%1&quot;, but the history is not available in this session, so it is not in Recent Records.</source>
        <translation>Die Aufnahme wurde als „%1“ gespeichert, aber der Verlauf ist in dieser Sitzung nicht verfügbar, daher steht sie nicht unter Letzte Aufnahmen.</translation>
    </message>
</context>
<context>
    <name>RecordingSession</name>
    <message>
        <source>No file to record into</source>
        <translation>Keine Datei für die Aufnahme</translation>
    </message>
    <message>
        <source>Cannot record from &quot;%1&quot;: no capture source</source>
        <translation>Von „%1“ kann nicht aufgenommen werden: keine Erfassungsquelle</translation>
    </message>
    <message>
        <source>Cannot record from &quot;%1&quot;: no usable audio format</source>
        <translation>Von „%1“ kann nicht aufgenommen werden: kein verwendbares Audioformat</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; was removed</source>
        <translation>Das Eingabegerät „%1“ wurde entfernt</translation>
    </message>
    <message>
        <source>Recording from &quot;%1&quot; ended: %2</source>
        <translation>Die Aufnahme von „%1“ wurde beendet: %2</translation>
    </message>
    <message>
        <source>Cannot create &quot;%1&quot;</source>
        <translation>„%1“ kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot record from &quot;%1&quot;: %2</source>
        <translation>Von „%1“ kann nicht aufgenommen werden: %2</translation>
    </message>
    <message>
        <source>Writing &quot;%1&quot; failed: %2</source>
        <translation>Das Schreiben von „%1“ ist fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; stopped delivering audio</source>
        <translation>Das Eingabegerät „%1“ liefert keinen Ton mehr</translation>
    </message>
    <message>
        <source>Converting the input audio failed</source>
        <translation>Die Umwandlung des Eingangstons ist fehlgeschlagen</translation>
    </message>
    <message>
        <source>Finishing &quot;%1&quot; failed: %2</source>
        <translation>Das Abschließen von „%1“ ist fehlgeschlagen: %2</translation>
    </message>
    <message>
        <source>%1 s of captured audio were dropped because the recording fell behind</source>
        <translation>%1 s aufgenommener Ton wurden verworfen, weil die Aufnahme nicht mithalten konnte</translation>
    </message>
    <message>
        <source>%1 s of audio never arrived from the input</source>
        <translation>%1 s Ton sind vom Eingang nie angekommen</translation>
    </message>
</context>
<context>
    <name>RecoveryJournal</name>
    <message>
        <source>cannot be locked</source>
        <translation>kann nicht gesperrt werden</translation>
    </message>
    <message>
        <source>another running copy of the program holds %1</source>
        <translation>eine andere laufende Instanz des Programms hält %1</translation>
    </message>
    <message>
        <source>cannot create %1 (%2)</source>
        <translation>%1 kann nicht angelegt werden (%2)</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Unable to write to %1: %2</source>
        <translation>In %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>no file name was given</source>
        <translation>es wurde kein Dateiname angegeben</translation>
    </message>
    <message>
        <source>a folder has that name</source>
        <translation>ein Ordner trägt diesen Namen</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>the unreadable old file could not be moved to %1</source>
        <translation>die unlesbare alte Datei konnte nicht nach %1 verschoben werden</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>no data folder</source>
        <translation>kein Datenordner</translation>
    </message>
    <message>
        <source>cannot create the instance lock</source>
        <translation>die Instanzsperre kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the window is not ready</source>
        <translation>das Fenster ist noch nicht bereit</translation>
    </message>
    <message>
        <source>asked the running copy to show its window</source>
        <translation>die laufende Instanz wurde gebeten, ihr Fenster anzuzeigen</translation>
    </message>
    <message>
        <source>the running copy did not answer</source>
        <translation>die laufende Instanz hat nicht geantwortet</translation>
    </message>
</context>
<context>
    <name>TfrmVospaRecorder</name>
    <message>
        <source>Vospa Audio Recorder</source>
        <translation>Vospa Audio Recorder</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Mehr</translation>
    </message>
    <message>
        <source>Filename :</source>
        <translation>Dateiname :</translation>
    </message>
    <message>
        <source>Duration :</source>
        <translation>Dauer :</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Zuletzt</translation>
    </message>
    <message>
        <source>Recent Records</source>
        <translation>Letzte Aufnahmen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Open output Folder on Complete</source>
        <translation>Zielordner nach der Aufnahme öffnen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Input Device</source>
        <translation>Eingabegerät</translation>
    </message>
    <message>
        <source>Output Format</source>
        <translation>Ausgabeformat</translation>
    </message>
    <message>
        <source>Destination Folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>Stop after</source>
        <translation>Ende nach</translation>
    </message>
    <message>
        <source>Start at</source>
        <translation>Start um</translation>
    </message>
    <message>
        <source>Change Folder</source>
        <translation>Ordner ändern</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Gelb</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>V2.0 Ossery</source>
        <translation>V2.0 Ossery</translation>
    </message>
    <message>
        <source>Donate</source>
        <translation>Spenden</translation>
    </message>
    <message>
        <source>Vospa Audio  Recorder
v2.0 Ossery

A utility for recording sound. Supported output format [ mp3, ogg, flac, aac, wav ,pcm ]

Developer : Quorvel Software
Email : support@quorvel.example

https://www.quorvel.example</source>
        <translation>Vospa Audio  Recorder
v2.0 Ossery

Ein Programm zum Aufnehmen von Ton. Unterstützte Ausgabeformate [ mp3, ogg, flac, aac, wav ,pcm ]

Entwickler : Quorvel Software
E-Mail : support@quorvel.example

https://www.quorvel.example</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>EULA</translation>
    </message>
    <message>
        <source>3rd-Party</source>
        <translation>Drittanbieter</translation>
    </message>
    <message>
        <source>Special Thanks to.....</source>
        <translation>Besonderer Dank an.....</translation>
    </message>
    <message>
        <source>3rd Party Licences</source>
        <translation>Lizenzen von Drittanbietern</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>In den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Speicherort</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorhören</translation>
    </message>
    <message>
        <source>Recording saved: %1 (%2)</source>
        <translation>Aufnahme gespeichert: %1 (%2)</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Saving the recording...</source>
        <translation>Die Aufnahme wird gespeichert...</translation>
    </message>
    <message>
        <source>Failed to create settings folder! 
Try again as Administrator.
Application now quitting......</source>
        <translation>Der Einstellungsordner konnte nicht angelegt werden! 
Versuchen Sie es erneut als Administrator.
Das Programm wird jetzt beendet......</translation>
    </message>
    <message>
        <source>Moved &quot;%1&quot; to the trash</source>
        <translation>„%1“ wurde in den Papierkorb verschoben</translation>
    </message>
    <message>
        <source>Tab Area Toolbar</source>
        <translation>Werkzeugleiste des Registerbereichs</translation>
    </message>
    <message>
        <source>Your settings could not be saved.
%1</source>
        <translation>Ihre Einstellungen konnten nicht gespeichert werden.
%1</translation>
    </message>
    <message>
        <source>Date &amp; Time : </source>
        <translation>Datum &amp; Uhrzeit : </translation>
    </message>
    <message>
        <source>Donate via PayPal</source>
        <translation>Per PayPal spenden</translation>
    </message>
    <message>
        <source>Donate any amount via PayPal to : </source>
        <translation>Spenden Sie einen beliebigen Betrag per PayPal an : </translation>
    </message>
    <message>
        <source>Input device %1</source>
        <translation>Eingabegerät %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not connected</source>
        <translation>„%1“ ist nicht angeschlossen</translation>
    </message>
    <message>
        <source>The input &quot;%1&quot; is not connected: it is used again as soon as it is back. To record from another input now, choose it on the Settings page.</source>
        <translation>Der Eingang „%1“ ist nicht angeschlossen: Er wird wieder verwendet, sobald er zurück ist. Um jetzt von einem anderen Eingang aufzunehmen, wählen Sie ihn auf der Seite Einstellungen.</translation>
    </message>
    <message>
        <source>No input device found</source>
        <translation>Kein Eingabegerät gefunden</translation>
    </message>
    <message>
        <source>Filename : </source>
        <translation>Dateiname : </translation>
    </message>
    <message>
        <source>Recording </source>
        <translation>Aufnahme von </translation>
    </message>
    <message>
        <source>The recording could not be paused.
</source>
        <translation>Die Aufnahme konnte nicht angehalten werden.
</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>The recording could not be resumed.
</source>
        <translation>Die Aufnahme konnte nicht fortgesetzt werden.
</translation>
    </message>
    <message>
        <source>Duration : %1:%2</source>
        <translation>Dauer : %1:%2</translation>
    </message>
    <message>
        <source>a recording is already running</source>
        <translation>eine Aufnahme läuft bereits</translation>
    </message>
    <message>
        <source>the last recording is still being saved</source>
        <translation>die letzte Aufnahme wird noch gespeichert</translation>
    </message>
    <message>
        <source>no input device is available to record from</source>
        <translation>kein Eingabegerät für die Aufnahme verfügbar</translation>
    </message>
    <message>
        <source>no recording is running</source>
        <translation>es läuft keine Aufnahme</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be played.
%2</source>
        <translation>„%1“ kann nicht abgespielt werden.
%2</translation>
    </message>
    <message>
        <source>The preview stopped: %1</source>
        <translation>Das Vorhören wurde beendet: %1</translation>
    </message>
    <message>
        <source>No sound from &quot;%1&quot; yet: is it muted, or is another input meant? The recording goes on.</source>
        <translation>Noch kein Ton von „%1“: Ist es stummgeschaltet, oder ist ein anderer Eingang gemeint? Die Aufnahme läuft weiter.</translation>
    </message>
    <message>
        <source>No sound from &quot;%1&quot;: muted or wrong input?</source>
        <translation>Kein Ton von „%1“: stumm oder falscher Eingang?</translation>
    </message>
    <message>
        <source>Start recording</source>
        <translation>Aufnahme starten</translation>
    </message>
    <message>
        <source>Pause or resume the recording</source>
        <translation>Die Aufnahme anhalten oder fortsetzen</translation>
    </message>
    <message>
        <source>Stop and save the recording</source>
        <translation>Die Aufnahme beenden und speichern</translation>
    </message>
    <message>
        <source>Shows or hides the lower half of the window</source>
        <translation>Zeigt oder verbirgt die untere Hälfte des Fensters</translation>
    </message>
    <message>
        <source>File name of the recording</source>
        <translation>Dateiname der Aufnahme</translation>
    </message>
    <message>
        <source>Duration of the recording</source>
        <translation>Dauer der Aufnahme</translation>
    </message>
    <message>
        <source>Recording activity</source>
        <translation>Aufnahmeaktivität</translation>
    </message>
    <message>
        <source>Input level</source>
        <translation>Eingangspegel</translation>
    </message>
    <message>
        <source>Left and right input peaks while recording</source>
        <translation>Linke und rechte Eingangsspitzen während der Aufnahme</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Double-click a record to preview it; right-click for more</source>
        <translation>Doppelklick auf einen Eintrag hört ihn vor; Rechtsklick für mehr</translation>
    </message>
    <message>
        <source>Colour accent of the window</source>
        <translation>Akzentfarbe des Fensters</translation>
    </message>
    <message>
        <source>The input to record from</source>
        <translation>Der Eingang, von dem aufgenommen wird</translation>
    </message>
    <message>
        <source>Lists the input devices again</source>
        <translation>Listet die Eingabegeräte erneut auf</translation>
    </message>
    <message>
        <source>Where recordings are saved</source>
        <translation>Wo Aufnahmen gespeichert werden</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Datum und Uhrzeit</translation>
    </message>
    <message>
        <source>Silence warning</source>
        <translation>Stillewarnung</translation>
    </message>
    <message>
        <source>Input device state</source>
        <translation>Zustand des Eingabegeräts</translation>
    </message>
    <message>
        <source>Saving state</source>
        <translation>Speicherzustand</translation>
    </message>
    <message>
        <source>Stop the preview</source>
        <translation>Das Vorhören beenden</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>The length, in hours and minutes, after which a recording ends</source>
        <translation>Die Dauer in Stunden und Minuten, nach der eine Aufnahme endet</translation>
    </message>
    <message>
        <source>The time of day at which a recording starts</source>
        <translation>Die Uhrzeit, zu der eine Aufnahme beginnt</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Zeitplan</translation>
    </message>
    <message>
        <source>Takes the recording back out of the trash</source>
        <translation>Holt die Aufnahme aus dem Papierkorb zurück</translation>
    </message>
    <message>
        <source>Failed to open the &apos;history database!&apos;</source>
        <translation>Die &apos;Verlaufsdatenbank&apos; konnte nicht geöffnet werden!</translation>
    </message>
    <message>
        <source>Recording starts at %1</source>
        <translation>Die Aufnahme beginnt um %1</translation>
    </message>
    <message>
        <source>The recording set to start at %1 did not start: the computer was asleep or busy at that time.</source>
        <translation>Die für %1 geplante Aufnahme hat nicht begonnen: Der Computer war zu dieser Zeit im Ruhezustand oder ausgelastet.</translation>
    </message>
    <message>
        <source>The recording set to start at %1 did not start: %2</source>
        <translation>Die für %1 geplante Aufnahme hat nicht begonnen: %2</translation>
    </message>
    <message>
        <source>no input to record from.</source>
        <translation>kein Eingang für die Aufnahme.</translation>
    </message>
    <message>
        <source>Recording started</source>
        <translation>Aufnahme gestartet</translation>
    </message>
    <message>
        <source>Recording paused</source>
        <translation>Aufnahme angehalten</translation>
    </message>
    <message>
        <source>Recording resumed</source>
        <translation>Aufnahme fortgesetzt</translation>
    </message>
    <message>
        <source>Saved %1, %2</source>
        <translation>Gespeichert: %1, %2</translation>
    </message>
    <message>
        <source>Enter previews the record; Shift+F10 or the Menu key opens its commands</source>
        <translation>Eingabetaste hört den Eintrag vor; Umschalt+F10 oder die Menütaste öffnet seine Befehle</translation>
    </message>
</context>
<context>
    <name>WavHeader</name>
    <message>
        <source>Cannot open the file %1: %2</source>
        <translation>Die Datei %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a 16-bit PCM wav file written by this program</source>
        <translation>%1 ist keine von diesem Programm geschriebene 16-Bit-PCM-WAV-Datei</translation>
    </message>
    <message>
        <source>Cannot shorten the file %1: %2</source>
        <translation>Die Datei %1 kann nicht gekürzt werden: %2</translation>
    </message>
    <message>
        <source>Cannot write to the file %1: %2</source>
        <translation>In die Datei %1 kann nicht geschrieben werden: %2</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Vospa Audio Recorder: records audio inputs to MP3, Ogg, FLAC, AAC, WAV or raw PCM.</source>
        <translation>Vospa Audio Recorder: nimmt Audioeingänge als MP3, Ogg, FLAC, AAC, WAV oder rohes PCM auf.</translation>
    </message>
    <message>
        <source>Show these options and exit.</source>
        <translation>Diese Optionen anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Die Version anzeigen und beenden.</translation>
    </message>
    <message>
        <source>Start recording in the running copy, as its Start button does; with no copy running, start the program and begin recording.</source>
        <translation>In der laufenden Instanz die Aufnahme starten, wie deren Schaltfläche Aufnehmen; läuft keine Instanz, das Programm starten und die Aufnahme beginnen.</translation>
    </message>
    <message>
        <source>Pause the running copy&apos;s recording, or resume it when paused.</source>
        <translation>Die Aufnahme der laufenden Instanz anhalten oder, wenn angehalten, fortsetzen.</translation>
    </message>
    <message>
        <source>Stop the running copy&apos;s recording and save it.</source>
        <translation>Die Aufnahme der laufenden Instanz beenden und speichern.</translation>
    </message>
    <message>
        <source>%1 (see vospa-recorder --help)</source>
        <translation>%1 (siehe vospa-recorder --help)</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos; (see vospa-recorder --help)</source>
        <translation>unerwartetes Argument &apos;%1&apos; (siehe vospa-recorder --help)</translation>
    </message>
    <message>
        <source>give one of --record, --pause and --stop</source>
        <translation>nur eine der Optionen --record, --pause und --stop angeben</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>läuft nicht</translation>
    </message>
    <message>
        <source>cannot start recording: %1</source>
        <translation>Aufnahme kann nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>no display found (DISPLAY and WAYLAND_DISPLAY are unset).</source>
        <translation>keine Anzeige gefunden (DISPLAY und WAYLAND_DISPLAY sind nicht gesetzt).</translation>
    </message>
    <message>
        <source>already running (%1).</source>
        <translation>läuft bereits (%1).</translation>
    </message>
    <message>
        <source>already running, but the running copy does not answer (%1)</source>
        <translation>läuft bereits, aber die laufende Instanz antwortet nicht (%1)</translation>
    </message>
</context>
</TS>
