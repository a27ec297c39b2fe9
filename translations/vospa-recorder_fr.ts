<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutTexts</name>
    <message>
        <source>END USER LICENCE AGREEMENT</source>
        <translation>CONTRAT DE LICENCE UTILISATEUR FINAL</translation>
    </message>
    <message>
        <source>By installing or using Vospa Audio Recorder (&quot;the Software&quot;) you agree to the terms below. If you do not agree, do not install or use it.</source>
        <translation>En installant ou en utilisant Vospa Audio Recorder «&#xa0;le Logiciel&#xa0;», vous acceptez les conditions ci-dessous. Si vous ne les acceptez pas, n’installez pas le Logiciel et ne l’utilisez pas.</translation>
    </message>
    <message>
        <source>1. Licence. Quorvel Software grants you a free, non-exclusive licence to install and use the Software on any number of computers, for private or commercial purposes.</source>
        <translation>1. Licence. Quorvel Software vous accorde une licence gratuite et non exclusive pour installer et utiliser le Logiciel sur un nombre illimité d’ordinateurs, à des fins privées ou commerciales.</translation>
    </message>
    <message>
        <source>2. Your recordings. Everything you record with the Software belongs to you. The Software keeps a history of your recordings and your settings on your own computer only; it sends nothing over the network.</source>
        <translation>2. Vos enregistrements. Tout ce que vous enregistrez avec le Logiciel vous appartient. Le Logiciel conserve l’historique de vos enregistrements et vos paramètres uniquement sur votre propre ordinateur&#xa0;; il n’envoie rien sur le réseau.</translation>
    </message>
    <message>
        <source>3. Recording others. You are responsible for obtaining any consent that the law requires before you record a person or a performance.</source>
        <translation>3. Enregistrer autrui. Il vous appartient d’obtenir tout consentement exigé par la loi avant d’enregistrer une personne ou une représentation.</translation>
    </message>
    <message>
        <source>4. Redistribution. You may copy and distribute the Software unmodified and free of charge, together with this agreement and the notices on the &quot;3rd Party Licences&quot; tab.</source>
        <translation>4. Redistribution. Vous pouvez copier et distribuer le Logiciel sans modification et gratuitement, accompagné du présent contrat et des mentions de l’onglet «&#xa0;Licences tierces&#xa0;».</translation>
    </message>
    <message>
        <source>5. Third-party components. The Software uses the libraries listed on the &quot;3rd-Party&quot; tab. Each is provided under its own licence, which this agreement does not change.</source>
        <translation>5. Composants tiers. Le Logiciel utilise les bibliothèques listées dans l’onglet «&#xa0;Tiers&#xa0;». Chacune est fournie sous sa propre licence, que le présent contrat ne modifie pas.</translation>
    </message>
    <message>
        <source>6. No warranty. The Software is provided &quot;as is&quot;, without warranty of any kind, express or implied, including fitness for a particular purpose. Keep copies of recordings that matter to you.</source>
        <translation>6. Absence de garantie. Le Logiciel est fourni «&#xa0;tel quel&#xa0;», sans garantie d’aucune sorte, expresse ou implicite, y compris d’adéquation à un usage particulier. Conservez des copies des enregistrements qui comptent pour vous.</translation>
    </message>
    <message>
        <source>7. Limitation of liability. In no event shall Quorvel Software be liable for any damages arising from the use of, or the inability to use, the Software.</source>
        <translation>7. Limitation de responsabilité. Quorvel Software ne saurait en aucun cas être tenu responsable de dommages résultant de l’utilisation du Logiciel ou de l’impossibilité de l’utiliser.</translation>
    </message>
    <message>
        <source>Vospa Audio Recorder is built on the following libraries. Each keeps its own copyright and licence.</source>
        <translation>Vospa Audio Recorder repose sur les bibliothèques suivantes. Chacune conserve son propre droit d’auteur et sa propre licence.</translation>
    </message>
    <message>
        <source>Used under the GNU Lesser General Public License version 3 (LGPLv3).</source>
        <translation>Utilisé sous la licence GNU Lesser General Public License version 3 (LGPLv3).</translation>
    </message>
    <message>
        <source>Licensed under the GNU Lesser General Public License version 2.1 or later; builds that include GPL parts (such as the Debian packages) are licensed under the GNU General Public License version 2 or later.</source>
        <translation>Sous licence GNU Lesser General Public License version 2.1 ou ultérieure&#xa0;; les versions qui incluent des parties GPL (comme les paquets Debian) sont sous licence GNU General Public License version 2 ou ultérieure.</translation>
    </message>
    <message>
        <source>Licensed under the GNU Library General Public License version 2 or later.</source>
        <translation>Sous licence GNU Library General Public License version 2 ou ultérieure.</translation>
    </message>
    <message>
        <source>Licensed under the BSD-style Xiph.Org licence.</source>
        <translation>Sous licence Xiph.Org de type BSD.</translation>
    </message>
    <message>
        <source>The authors have dedicated SQLite to the public domain.</source>
        <translation>Les auteurs ont placé SQLite dans le domaine public.</translation>
    </message>
    <message>
        <source>Licensed under the MIT licence.</source>
        <translation>Sous licence MIT.</translation>
    </message>
    <message>
        <source>The full licence texts are installed with these libraries; on Debian see /usr/share/doc/&lt;package&gt;/copyright.</source>
        <translation>Les textes complets des licences sont installés avec ces bibliothèques&#xa0;; sous Debian, voir /usr/share/doc/&lt;paquet&gt;/copyright.</translation>
    </message>
    <message>
        <source>For proving us with free access to their library</source>
        <translation>Pour nous avoir donné libre accès à leur bibliothèque</translation>
    </message>
</context>
<context>
    <name>AudioEngine</name>
    <message>
        <source>Nothing is playing</source>
        <translation>Aucune lecture en cours</translation>
    </message>
</context>
<context>
    <name>AudioErrors</name>
    <message>
        <source>the device could not be opened</source>
        <translation>le périphérique n’a pas pu être ouvert</translation>
    </message>
    <message>
        <source>the device stopped working</source>
        <translation>le périphérique a cessé de fonctionner</translation>
    </message>
    <message>
        <source>the device ran out of data</source>
        <translation>le périphérique n’a plus de données</translation>
    </message>
    <message>
        <source>the device failed</source>
        <translation>le périphérique a échoué</translation>
    </message>
    <message>
        <source>no error</source>
        <translation>aucune erreur</translation>
    </message>
</context>
<context>
    <name>AudioFileWriter</name>
    <message>
        <source>a file or folder of that name already exists</source>
        <translation>un fichier ou un dossier de ce nom existe déjà</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Mémoire insuffisante</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Plus d’espace disponible sur le périphérique</translation>
    </message>
    <message>
        <source>Cannot create the file %1: %2</source>
        <translation>Impossible de créer le fichier %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot write to the file %1: %2</source>
        <translation>Impossible d’écrire dans le fichier %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>The wav header written to %1 is not as expected: %2</source>
        <translation>L’en-tête WAV écrit dans %1 n’est pas celui attendu&#xa0;: %2</translation>
    </message>
    <message>
        <source>data offset</source>
        <translation>décalage des données</translation>
    </message>
    <message>
        <source>The %1 encoder is not available in this FFmpeg build</source>
        <translation>L’encodeur %1 n’est pas disponible dans cette version de FFmpeg</translation>
    </message>
    <message>
        <source>Cannot start the %1 encoder: %2</source>
        <translation>Impossible de démarrer l’encodeur %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot allocate an audio frame: %1</source>
        <translation>Impossible d’allouer une trame audio&#xa0;: %1</translation>
    </message>
    <message>
        <source>The file %1 is already closed</source>
        <translation>Le fichier %1 est déjà fermé</translation>
    </message>
    <message>
        <source>The encoder failed: %1</source>
        <translation>L’encodeur a échoué&#xa0;: %1</translation>
    </message>
    <message>
        <source>the folder cannot be made</source>
        <translation>le dossier ne peut pas être créé</translation>
    </message>
    <message>
        <source>no rescue folder was set</source>
        <translation>aucun dossier de secours n’a été défini</translation>
    </message>
    <message>
        <source>The folder of %1 vanished while recording and the recording could not be saved elsewhere: %2</source>
        <translation>Le dossier de %1 a disparu pendant l’enregistrement et l’enregistrement n’a pas pu être sauvegardé ailleurs&#xa0;: %2</translation>
    </message>
    <message>
        <source>Unknown recording format code %1</source>
        <translation>Code de format d’enregistrement inconnu %1</translation>
    </message>
    <message>
        <source>No output file name was given</source>
        <translation>Aucun nom de fichier de sortie n’a été indiqué</translation>
    </message>
    <message>
        <source>A write past the end of the file</source>
        <translation>Une écriture au-delà de la fin du fichier</translation>
    </message>
    <message>
        <source>Cannot record %1: %2</source>
        <translation>Impossible d’enregistrer en %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>CaptureConverter</name>
    <message>
        <source>the input device delivers an unsupported audio format</source>
        <translation>le périphérique d’entrée fournit un format audio non pris en charge</translation>
    </message>
    <message>
        <source>cannot convert the input audio: %1</source>
        <translation>impossible de convertir l’audio d’entrée&#xa0;: %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show in Folder</source>
        <translation>Afficher dans le dossier</translation>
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
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
</context>
<context>
    <name>FfmpegModule</name>
    <message>
        <source>the program&apos;s FFmpeg module cannot be loaded: %1</source>
        <translation>le module FFmpeg du programme ne peut pas être chargé&#xa0;: %1</translation>
    </message>
    <message>
        <source>the FFmpeg module %1 belongs to another version of the program</source>
        <translation>le module FFmpeg %1 appartient à une autre version du programme</translation>
    </message>
    <message>
        <source>the program&apos;s FFmpeg module is missing (%1)</source>
        <translation>le module FFmpeg du programme est absent (%1)</translation>
    </message>
</context>
<context>
    <name>HistoryDb</name>
    <message>
        <source>The history database is not open</source>
        <translation>La base de données de l’historique n’est pas ouverte</translation>
    </message>
    <message>
        <source>No history database path given</source>
        <translation>Aucun chemin de base de données d’historique indiqué</translation>
    </message>
    <message>
        <source>The SQLite driver (%1) is not available</source>
        <translation>Le pilote SQLite (%1) n’est pas disponible</translation>
    </message>
    <message>
        <source>Cannot open the history database</source>
        <translation>Impossible d’ouvrir la base de données de l’historique</translation>
    </message>
    <message>
        <source>The history database is damaged</source>
        <translation>La base de données de l’historique est endommagée</translation>
    </message>
    <message>
        <source>the page check gave no answer</source>
        <translation>la vérification des pages n’a donné aucune réponse</translation>
    </message>
    <message>
        <source>database disk image is malformed: </source>
        <translation>l’image disque de la base de données est mal formée&#xa0;: </translation>
    </message>
    <message>
        <source> (and %1 more)</source>
        <translation> (et %1 de plus)</translation>
    </message>
    <message>
        <source>Cannot create the history table</source>
        <translation>Impossible de créer la table de l’historique</translation>
    </message>
    <message>
        <source>Cannot read the history table&apos;s columns</source>
        <translation>Impossible de lire les colonnes de la table de l’historique</translation>
    </message>
    <message>
        <source>The history table has the wrong columns</source>
        <translation>La table de l’historique n’a pas les bonnes colonnes</translation>
    </message>
    <message>
        <source>the table tblData lacks the %1 %2</source>
        <translation>il manque à la table tblData&#xa0;: %1 %2</translation>
    </message>
    <message>
        <source>column</source>
        <translation>colonne</translation>
    </message>
    <message>
        <source>columns</source>
        <translation>colonnes</translation>
    </message>
    <message>
        <source>Cannot prepare &quot;%1&quot;</source>
        <translation>Impossible de préparer «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Cannot read the history</source>
        <translation>Impossible de lire l’historique</translation>
    </message>
    <message>
        <source>The history table lacks one of its columns</source>
        <translation>Il manque une colonne à la table de l’historique</translation>
    </message>
    <message>
        <source>Cannot look up a record</source>
        <translation>Impossible de rechercher une entrée</translation>
    </message>
    <message>
        <source>Cannot add the record</source>
        <translation>Impossible d’ajouter l’entrée</translation>
    </message>
    <message>
        <source>Cannot rename the record</source>
        <translation>Impossible de renommer l’entrée</translation>
    </message>
    <message>
        <source>The record is no longer in the history</source>
        <translation>L’entrée n’est plus dans l’historique</translation>
    </message>
    <message>
        <source>Cannot remove the record</source>
        <translation>Impossible de retirer l’entrée</translation>
    </message>
    <message>
        <source>Cannot put the record back</source>
        <translation>Impossible de remettre l’entrée</translation>
    </message>
    <message>
        <source>Cannot clear the history</source>
        <translation>Impossible d’effacer l’historique</translation>
    </message>
    <message>
        <source>Cannot start the pruning pass</source>
        <translation>Impossible de commencer le nettoyage</translation>
    </message>
    <message>
        <source>Cannot remove a record</source>
        <translation>Impossible de retirer une entrée</translation>
    </message>
    <message>
        <source>Cannot finish the pruning pass</source>
        <translation>Impossible de terminer le nettoyage</translation>
    </message>
</context>
<context>
    <name>PendingHistory</name>
    <message>
        <source>the path is empty</source>
        <translation>le chemin est vide</translation>
    </message>
    <message>
        <source>the path holds a control character</source>
        <translation>le chemin contient un caractère de contrôle</translation>
    </message>
    <message>
        <source>the path is not absolute</source>
        <translation>le chemin n’est pas absolu</translation>
    </message>
    <message>
        <source>the path names no file</source>
        <translation>le chemin ne désigne aucun fichier</translation>
    </message>
    <message>
        <source>the path is too long</source>
        <translation>le chemin est trop long</translation>
    </message>
    <message>
        <source>Cannot save the pending records in %1: %2</source>
        <translation>Impossible de sauvegarder les entrées en attente dans %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>the folder cannot be created</source>
        <translation>le dossier ne peut pas être créé</translation>
    </message>
    <message>
        <source>The recording cannot wait for the history: </source>
        <translation>L’enregistrement ne peut pas attendre l’historique&#xa0;: </translation>
    </message>
    <message>
        <source>the queue is full (%1 recordings are waiting)</source>
        <translation>la file d’attente est pleine (%1 enregistrements attendent)</translation>
    </message>
    <message>
        <source>the queue is full (its file would grow past %1 bytes)</source>
        <translation>la file d’attente est pleine (son fichier dépasserait %1 octets)</translation>
    </message>
</context>
<context>
    <name>PlaybackDecoder</name>
    <message>
        <source>Cannot play &quot;%1&quot;: %2</source>
        <translation>Impossible de lire «&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>fichier introuvable</translation>
    </message>
    <message>
        <source>the file holds no audio</source>
        <translation>le fichier ne contient pas d’audio</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>mémoire insuffisante</translation>
    </message>
    <message>
        <source>the audio stream has no usable format</source>
        <translation>le flux audio n’a pas de format utilisable</translation>
    </message>
    <message>
        <source>cannot convert the audio: %1</source>
        <translation>impossible de convertir l’audio&#xa0;: %1</translation>
    </message>
    <message>
        <source>the file does not tell its length</source>
        <translation>le fichier n’indique pas sa durée</translation>
    </message>
</context>
<context>
    <name>PreviewSession</name>
    <message>
        <source>Playing &quot;%1&quot; failed: %2</source>
        <translation>La lecture de «&#xa0;%1&#xa0;» a échoué&#xa0;: %2</translation>
    </message>
    <message>
        <source>The sound output could not start: %1</source>
        <translation>La sortie audio n’a pas pu démarrer&#xa0;: %1</translation>
    </message>
    <message>
        <source>There is no audio output device</source>
        <translation>Il n’y a aucun périphérique de sortie audio</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>Aucun fichier n’est ouvert</translation>
    </message>
    <message>
        <source>Cannot create the preview&apos;s wake-up signal</source>
        <translation>Impossible de créer le signal de réveil de l’écoute</translation>
    </message>
</context>
<context>
    <name>PulseCapture</name>
    <message>
        <source>No sound server is running</source>
        <translation>Aucun serveur de son n’est en cours d’exécution</translation>
    </message>
    <message>
        <source>The sound server does not answer</source>
        <translation>Le serveur de son ne répond pas</translation>
    </message>
    <message>
        <source>the device is no longer available</source>
        <translation>le périphérique n’est plus disponible</translation>
    </message>
    <message>
        <source>the device was removed</source>
        <translation>le périphérique a été retiré</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>mémoire insuffisante</translation>
    </message>
    <message>
        <source>the device is suspended</source>
        <translation>le périphérique est suspendu</translation>
    </message>
    <message>
        <source>the capture was stopped while it started</source>
        <translation>la capture a été arrêtée pendant son démarrage</translation>
    </message>
    <message>
        <source>the capture&apos;s event loop failed</source>
        <translation>la boucle d’événements de la capture a échoué</translation>
    </message>
    <message>
        <source>the device was suspended</source>
        <translation>le périphérique a été suspendu</translation>
    </message>
    <message>
        <source>the sound server went away</source>
        <translation>le serveur de son a disparu</translation>
    </message>
    <message>
        <source>the server is only asked for the recording format</source>
        <translation>seul le format d’enregistrement est demandé au serveur</translation>
    </message>
    <message>
        <source>cannot create the capture&apos;s stop signal</source>
        <translation>impossible de créer le signal d’arrêt de la capture</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Mémoire insuffisante</translation>
    </message>
</context>
<context>
    <name>PulseClient</name>
    <message>
        <source>no sound server is running</source>
        <translation>aucun serveur de son n’est en cours d’exécution</translation>
    </message>
    <message>
        <source>the sound server went away</source>
        <translation>le serveur de son a disparu</translation>
    </message>
    <message>
        <source>the sound server does not answer</source>
        <translation>le serveur de son ne répond pas</translation>
    </message>
</context>
<context>
    <name>PulsePlayback</name>
    <message>
        <source>the sound server ended the playback</source>
        <translation>le serveur de son a mis fin à la lecture</translation>
    </message>
    <message>
        <source>the output device is no longer available</source>
        <translation>le périphérique de sortie n’est plus disponible</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>mémoire insuffisante</translation>
    </message>
    <message>
        <source>the playback&apos;s event loop failed</source>
        <translation>la boucle d’événements de la lecture a échoué</translation>
    </message>
    <message>
        <source>the preview was stopped while it started</source>
        <translation>l’écoute a été arrêtée pendant son démarrage</translation>
    </message>
</context>
<context>
    <name>QtAudioModule</name>
    <message>
        <source>the Qt audio module %1 belongs to another version of the program</source>
        <translation>le module audio Qt %1 appartient à une autre version du programme</translation>
    </message>
    <message>
        <source>the program&apos;s Qt audio module cannot be loaded: %1</source>
        <translation>le module audio Qt du programme ne peut pas être chargé&#xa0;: %1</translation>
    </message>
    <message>
        <source>the program&apos;s Qt audio module is missing (%1)</source>
        <translation>le module audio Qt du programme est absent (%1)</translation>
    </message>
</context>
<context>
    <name>QtCapture</name>
    <message>
        <source>the device is no longer available</source>
        <translation>le périphérique n’est plus disponible</translation>
    </message>
</context>
<context>
    <name>RecentGallery</name>
    <message>
        <source>Recorded on : </source>
        <translation>Enregistré le&#xa0;: </translation>
    </message>
    <message>
        <source>Recent Records</source>
        <translation>Enregistrements récents</translation>
    </message>
    <message>
        <source>Recent Records [%1]</source>
        <translation>Enregistrements récents [%1]</translation>
    </message>
</context>
<context>
    <name>RecentRecords</name>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Please select an item for this operation!</source>
        <translation>Veuillez sélectionner un élément pour cette opération&#xa0;!</translation>
    </message>
    <message>
        <source>File was moved, deleted or changed!
I&apos;m now clearing non existing files........</source>
        <translation>Le fichier a été déplacé, supprimé ou modifié&#xa0;!
Les fichiers qui n’existent plus sont maintenant retirés........</translation>
    </message>
    <message>
        <source>The history could not be read.
</source>
        <translation>L’historique n’a pas pu être lu.
</translation>
    </message>
    <message>
        <source>The selected record is no longer in the history.</source>
        <translation>L’entrée sélectionnée n’est plus dans l’historique.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be played.
%2</source>
        <translation>«&#xa0;%1&#xa0;» ne peut pas être lu.
%2</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pause</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Lecture</translation>
    </message>
    <message>
        <source>Nothing to clear!</source>
        <translation>Rien à effacer&#xa0;!</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmer</translation>
    </message>
    <message>
        <source>All history records will be cleared form this list. 
You will still have your recorded files on your hard disk. 

Continue?</source>
        <translation>Toutes les entrées de l’historique seront effacées de cette liste. 
Vos fichiers enregistrés resteront sur votre disque dur. 

Continuer&#xa0;?</translation>
    </message>
    <message>
        <source>The history could not be cleared.
</source>
        <translation>L’historique n’a pas pu être effacé.
</translation>
    </message>
    <message>
        <source>The history could not be cleaned up.
</source>
        <translation>L’historique n’a pas pu être nettoyé.
</translation>
    </message>
    <message>
        <source>The recording is still being made.</source>
        <translation>L’enregistrement est encore en cours.</translation>
    </message>
    <message>
        <source>The record is no longer in the history.</source>
        <translation>L’entrée n’est plus dans l’historique.</translation>
    </message>
    <message>
        <source>Please type a name for the recording.</source>
        <translation>Veuillez saisir un nom pour l’enregistrement.</translation>
    </message>
    <message>
        <source>A name cannot hold &quot;/&quot; or &quot;\&quot;.</source>
        <translation>Un nom ne peut pas contenir «&#xa0;/&#xa0;» ni «&#xa0;\&#xa0;».</translation>
    </message>
    <message>
        <source>A name cannot hold control characters.</source>
        <translation>Un nom ne peut pas contenir de caractères de contrôle.</translation>
    </message>
    <message>
        <source>A name cannot hold any of &lt; &gt; : &quot; | ? *.</source>
        <translation>Un nom ne peut contenir aucun des caractères &lt; &gt; : &quot; | ? *.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be used as a name.</source>
        <translation>«&#xa0;%1&#xa0;» ne peut pas servir de nom.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no longer there.</source>
        <translation>«&#xa0;%1&#xa0;» n’existe plus.</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in &quot;%2&quot;.</source>
        <translation>Un fichier nommé «&#xa0;%1&#xa0;» existe déjà dans «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>A recording named &quot;%1&quot; is already in the history.</source>
        <translation>Un enregistrement nommé «&#xa0;%1&#xa0;» est déjà dans l’historique.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be renamed: %2</source>
        <translation>«&#xa0;%1&#xa0;» n’a pas pu être renommé&#xa0;: %2</translation>
    </message>
    <message>
        <source>The history could not be changed, so the file keeps its name.
%1</source>
        <translation>L’historique n’a pas pu être modifié, le fichier garde donc son nom.
%1</translation>
    </message>
    <message>
        <source>The history could not be changed (%1), and the file could not get its name back: it is now &quot;%2&quot;.</source>
        <translation>L’historique n’a pas pu être modifié (%1) et le fichier n’a pas pu reprendre son nom&#xa0;: il s’appelle désormais «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>The history could not be changed, so the file was put back.
%1</source>
        <translation>L’historique n’a pas pu être modifié, le fichier a donc été remis en place.
%1</translation>
    </message>
    <message>
        <source>The history could not be changed (%1); the file is in the trash.</source>
        <translation>L’historique n’a pas pu être modifié (%1)&#xa0;; le fichier est dans la corbeille.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be moved to the trash (%2).

Delete it for good?</source>
        <translation>«&#xa0;%1&#xa0;» ne peut pas être mis à la corbeille (%2).

Le supprimer définitivement&#xa0;?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be deleted: %2</source>
        <translation>«&#xa0;%1&#xa0;» n’a pas pu être supprimé&#xa0;: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; stays in the trash: another file now has its name.</source>
        <translation>«&#xa0;%1&#xa0;» reste dans la corbeille&#xa0;: un autre fichier porte désormais son nom.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be taken out of the trash: %2</source>
        <translation>«&#xa0;%1&#xa0;» n’a pas pu être retiré de la corbeille&#xa0;: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is back, but its record could not be put back in the history.
%2</source>
        <translation>«&#xa0;%1&#xa0;» est de retour, mais son entrée n’a pas pu être remise dans l’historique.
%2</translation>
    </message>
</context>
<context>
    <name>RecordDetails</name>
    <message>
        <source>reading...</source>
        <translation>lecture...</translation>
    </message>
    <message>
        <source>unknown (%1)</source>
        <translation>inconnue (%1)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnue</translation>
    </message>
    <message>
        <source>%1
Length: %2
Size: %3
Format: %4
Folder: %5</source>
        <translation>%1
Durée&#xa0;: %2
Taille&#xa0;: %3
Format&#xa0;: %4
Dossier&#xa0;: %5</translation>
    </message>
    <message>
        <source>the file is not there</source>
        <translation>le fichier est absent</translation>
    </message>
</context>
<context>
    <name>RecorderEngine</name>
    <message>
        <source>The input device &quot;%1&quot; is no longer available</source>
        <translation>Le périphérique d’entrée «&#xa0;%1&#xa0;» n’est plus disponible</translation>
    </message>
    <message>
        <source>Microphone and system audio</source>
        <translation>Microphone et son du système</translation>
    </message>
    <message>
        <source>The last recording is still being saved</source>
        <translation>Le dernier enregistrement est encore en cours de sauvegarde</translation>
    </message>
    <message>
        <source>A recording is running: stop it first</source>
        <translation>Un enregistrement est en cours&#xa0;: arrêtez-le d’abord</translation>
    </message>
    <message>
        <source>There is no input device number %1 (%2 listed)</source>
        <translation>Il n’y a pas de périphérique d’entrée numéro %1 (%2 listés)</translation>
    </message>
    <message>
        <source>No device record was given</source>
        <translation>Aucun périphérique n’a été indiqué</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; is not connected</source>
        <translation>Le périphérique d’entrée «&#xa0;%1&#xa0;» n’est pas branché</translation>
    </message>
    <message>
        <source>Unknown source &quot;%1&quot;: only wavein:// sources can be opened</source>
        <translation>Source inconnue «&#xa0;%1&#xa0;»&#xa0;: seules les sources wavein:// peuvent être ouvertes</translation>
    </message>
    <message>
        <source>No input device is selected</source>
        <translation>Aucun périphérique d’entrée n’est sélectionné</translation>
    </message>
    <message>
        <source>There is no audio input device</source>
        <translation>Il n’y a aucun périphérique d’entrée audio</translation>
    </message>
    <message>
        <source>No file name was given</source>
        <translation>Aucun nom de fichier n’a été indiqué</translation>
    </message>
    <message>
        <source>Unknown recording format code %1</source>
        <translation>Code de format d’enregistrement inconnu %1</translation>
    </message>
    <message>
        <source>No output file name was given</source>
        <translation>Aucun nom de fichier de sortie n’a été indiqué</translation>
    </message>
    <message>
        <source>No source is open</source>
        <translation>Aucune source n’est ouverte</translation>
    </message>
    <message>
        <source>No output file is set</source>
        <translation>Aucun fichier de sortie n’est défini</translation>
    </message>
    <message>
        <source>No input is open</source>
        <translation>Aucune entrée n’est ouverte</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be recorded now: there is no microphone or no output to listen to</source>
        <translation>«&#xa0;%1&#xa0;» ne peut pas être enregistré maintenant&#xa0;: il n’y a pas de microphone ou pas de sortie à écouter</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 et %2</translation>
    </message>
    <message>
        <source>Nothing is playing or recording</source>
        <translation>Aucune lecture ni aucun enregistrement en cours</translation>
    </message>
    <message>
        <source>The microphone was disconnected at %1 (%2): from then on the recording holds system audio only.</source>
        <translation>Le microphone a été débranché à %1 (%2)&#xa0;: à partir de là, l’enregistrement ne contient que le son du système.</translation>
    </message>
    <message>
        <source>System audio was lost at %1 (%2): from then on the recording holds the microphone only.</source>
        <translation>Le son du système a été perdu à %1 (%2)&#xa0;: à partir de là, l’enregistrement ne contient que le microphone.</translation>
    </message>
    <message>
        <source>The microphone was disconnected; system audio is still being recorded</source>
        <translation>Le microphone a été débranché&#xa0;; le son du système est toujours enregistré</translation>
    </message>
    <message>
        <source>System audio can no longer be recorded; the microphone is still being recorded</source>
        <translation>Le son du système ne peut plus être enregistré&#xa0;; le microphone est toujours enregistré</translation>
    </message>
    <message>
        <source>Nothing is playing</source>
        <translation>Aucune lecture en cours</translation>
    </message>
</context>
<context>
    <name>RecorderTray</name>
    <message>
        <source>Start</source>
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>Show window</source>
        <translation>Afficher la fenêtre</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>Not recording</source>
        <translation>Aucun enregistrement en cours</translation>
    </message>
    <message>
        <source>Recording %1</source>
        <translation>Enregistrement %1</translation>
    </message>
    <message>
        <source>Paused at %1</source>
        <translation>En pause à %1</translation>
    </message>
    <message>
        <source>Saving the recording...</source>
        <translation>Sauvegarde de l’enregistrement...</translation>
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
        <translation>à %1 et %2 autres fois</translation>
    </message>
    <message>
        <source>at %1</source>
        <translation>à %1</translation>
    </message>
    <message>
        <source>at %1 and %2</source>
        <translation>à %1 et %2</translation>
    </message>
    <message>
        <source>%1 characters; at most %2 fit</source>
        <translation>%1 caractères&#xa0;; %2 au maximum</translation>
    </message>
    <message>
        <source>the name &quot;%1...&quot; is longer than %2 characters</source>
        <translation>le nom «&#xa0;%1...&#xa0;» dépasse %2 caractères</translation>
    </message>
    <message>
        <source>A recording is already running.</source>
        <translation>Un enregistrement est déjà en cours.</translation>
    </message>
    <message>
        <source>Please choose an output format on the Settings page before recording.</source>
        <translation>Veuillez choisir un format de sortie dans la page Paramètres avant d’enregistrer.</translation>
    </message>
    <message>
        <source>Please choose a destination folder on the Settings page before recording.</source>
        <translation>Veuillez choisir un dossier de destination dans la page Paramètres avant d’enregistrer.</translation>
    </message>
    <message>
        <source>The destination folder&apos;s path is too long for the file system (%1).
Please choose a shorter destination folder on the Settings page.</source>
        <translation>Le chemin du dossier de destination est trop long pour le système de fichiers (%1).
Veuillez choisir un dossier de destination plus court dans la page Paramètres.</translation>
    </message>
    <message>
        <source>The destination folder &quot;%1&quot; does not exist and could not be created.</source>
        <translation>Le dossier de destination «&#xa0;%1&#xa0;» n’existe pas et n’a pas pu être créé.</translation>
    </message>
    <message>
        <source>Crash recovery is off for this recording: the note that lets it be recovered after a crash could not be written (%1).
The recording goes on.</source>
        <translation>La récupération après plantage est désactivée pour cet enregistrement&#xa0;: la note qui permet de le récupérer après un plantage n’a pas pu être écrite (%1).
L’enregistrement continue.</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; is no longer available.%2
Please choose the input to record from on the Settings page.</source>
        <translation>Le périphérique d’entrée «&#xa0;%1&#xa0;» n’est plus disponible.%2
Veuillez choisir l’entrée à enregistrer dans la page Paramètres.</translation>
    </message>
    <message>
        <source>The input device could not be selected.</source>
        <translation>Le périphérique d’entrée n’a pas pu être sélectionné.</translation>
    </message>
    <message>
        <source>The input device could not be opened.</source>
        <translation>Le périphérique d’entrée n’a pas pu être ouvert.</translation>
    </message>
    <message>
        <source>The output file could not be created.</source>
        <translation>Le fichier de sortie n’a pas pu être créé.</translation>
    </message>
    <message>
        <source>The recording could not be started.</source>
        <translation>L’enregistrement n’a pas pu démarrer.</translation>
    </message>
    <message>
        <source>The recording&apos;s file &quot;%1&quot; is gone: its folder was deleted, renamed or unmounted.
The recording goes on and nothing is lost: at Stop it is saved again in that folder, or, if the folder cannot be made again, in &quot;%2&quot;.</source>
        <translation>Le fichier de l’enregistrement «&#xa0;%1&#xa0;» a disparu&#xa0;: son dossier a été supprimé, renommé ou démonté.
L’enregistrement continue et rien n’est perdu&#xa0;: à l’arrêt, il est de nouveau sauvegardé dans ce dossier ou, si le dossier ne peut pas être recréé, dans «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>The recording could not be started.
</source>
        <translation>L’enregistrement n’a pas pu démarrer.
</translation>
    </message>
    <message>
        <source>The recording &quot;%1&quot; could not be saved.%2</source>
        <translation>L’enregistrement «&#xa0;%1&#xa0;» n’a pas pu être sauvegardé.%2</translation>
    </message>
    <message>
        <source>The recording held no sound and was not kept.</source>
        <translation>L’enregistrement ne contenait aucun son et n’a pas été conservé.</translation>
    </message>
    <message>
        <source>The recording stopped: %1</source>
        <translation>L’enregistrement s’est arrêté&#xa0;: %1</translation>
    </message>
    <message>
        <source>The recording stopped: %1
What was recorded until then is saved as &quot;%2&quot;.</source>
        <translation>L’enregistrement s’est arrêté&#xa0;: %1
Ce qui a été enregistré jusque-là est sauvegardé sous «&#xa0;%2&#xa0;».</translation>
    </message>
    <message>
        <source>The folder of the recording vanished while it was recorded. Nothing was lost: the recording was saved as &quot;%1&quot;.</source>
        <translation>Le dossier de l’enregistrement a disparu pendant l’enregistrement. Rien n’a été perdu&#xa0;: l’enregistrement a été sauvegardé sous «&#xa0;%1&#xa0;».</translation>
    </message>
    <message>
        <source>%1 seconds of sound were lost in this recording: the computer could not write the audio as fast as it came in.</source>
        <translation>%1 secondes de son ont été perdues dans cet enregistrement&#xa0;: l’ordinateur n’a pas pu écrire l’audio aussi vite qu’il arrivait.</translation>
    </message>
    <message>
        <source>%1 seconds of sound were lost %2: the computer or the sound server could not keep up for a while.</source>
        <translation>%1 secondes de son ont été perdues %2&#xa0;: l’ordinateur ou le serveur de son n’a pas pu suivre pendant un moment.</translation>
    </message>
    <message>
        <source>The recording may be incomplete.
</source>
        <translation>L’enregistrement est peut-être incomplet.
</translation>
    </message>
    <message>
        <source>The recording was saved as &quot;%1&quot;, but it could not be added to the history.
%2</source>
        <translation>L’enregistrement a été sauvegardé sous «&#xa0;%1&#xa0;», mais il n’a pas pu être ajouté à l’historique.
%2</translation>
    </message>
    <message>
        <source>The recording was saved as &quot;%1&quot;, but the history is not available in this session, so it is not in Recent Records.</source>
        <translation>L’enregistrement a été sauvegardé sous «&#xa0;%1&#xa0;», mais l’historique n’est pas disponible dans cette session&#xa0;: il n’apparaît donc pas dans Enregistrements récents.</translation>
    </message>
</context>
<context>
    <name>RecordingSession</name>
    <message>
        <source>No file to record into</source>
        <translation>Aucun fichier dans lequel enregistrer</translation>
    </message>
    <message>
        <source>Cannot record from &quot;%1&quot;: no capture source</source>
        <translation>Impossible d’enregistrer depuis «&#xa0;%1&#xa0;»&#xa0;: aucune source de capture</translation>
    </message>
    <message>
        <source>Cannot record from &quot;%1&quot;: no usable audio format</source>
        <translation>Impossible d’enregistrer depuis «&#xa0;%1&#xa0;»&#xa0;: aucun format audio utilisable</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; was removed</source>
        <translation>Le périphérique d’entrée «&#xa0;%1&#xa0;» a été retiré</translation>
    </message>
    <message>
        <source>Recording from &quot;%1&quot; ended: %2</source>
        <translation>L’enregistrement depuis «&#xa0;%1&#xa0;» s’est terminé&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot create &quot;%1&quot;</source>
        <translation>Impossible de créer «&#xa0;%1&#xa0;»</translation>
    </message>
    <message>
        <source>Cannot record from &quot;%1&quot;: %2</source>
        <translation>Impossible d’enregistrer depuis «&#xa0;%1&#xa0;»&#xa0;: %2</translation>
    </message>
    <message>
        <source>Writing &quot;%1&quot; failed: %2</source>
        <translation>L’écriture de «&#xa0;%1&#xa0;» a échoué&#xa0;: %2</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; stopped delivering audio</source>
        <translation>Le périphérique d’entrée «&#xa0;%1&#xa0;» ne fournit plus d’audio</translation>
    </message>
    <message>
        <source>Converting the input audio failed</source>
        <translation>La conversion de l’audio d’entrée a échoué</translation>
    </message>
    <message>
        <source>Finishing &quot;%1&quot; failed: %2</source>
        <translation>La finalisation de «&#xa0;%1&#xa0;» a échoué&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 s of captured audio were dropped because the recording fell behind</source>
        <translation>%1 s d’audio capté ont été abandonnées parce que l’enregistrement avait pris du retard</translation>
    </message>
    <message>
        <source>%1 s of audio never arrived from the input</source>
        <translation>%1 s d’audio ne sont jamais arrivées de l’entrée</translation>
    </message>
</context>
<context>
    <name>RecoveryJournal</name>
    <message>
        <source>cannot be locked</source>
        <translation>ne peut pas être verrouillé</translation>
    </message>
    <message>
        <source>another running copy of the program holds %1</source>
        <translation>une autre instance du programme en cours d’exécution détient %1</translation>
    </message>
    <message>
        <source>cannot create %1 (%2)</source>
        <translation>impossible de créer %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Unable to write to %1: %2</source>
        <translation>Impossible d’écrire dans %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>no file name was given</source>
        <translation>aucun nom de fichier n’a été indiqué</translation>
    </message>
    <message>
        <source>a folder has that name</source>
        <translation>un dossier porte ce nom</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>the unreadable old file could not be moved to %1</source>
        <translation>l’ancien fichier illisible n’a pas pu être déplacé vers %1</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>no data folder</source>
        <translation>aucun dossier de données</translation>
    </message>
    <message>
        <source>cannot create the instance lock</source>
        <translation>impossible de créer le verrou d’instance</translation>
    </message>
    <message>
        <source>the window is not ready</source>
        <translation>la fenêtre n’est pas prête</translation>
    </message>
    <message>
        <source>asked the running copy to show its window</source>
        <translation>l’instance en cours a été priée d’afficher sa fenêtre</translation>
    </message>
    <message>
        <source>the running copy did not answer</source>
        <translation>l’instance en cours n’a pas répondu</translation>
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
        <translation>Démarrer</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Arrêter</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Plus</translation>
    </message>
    <message>
        <source>Filename :</source>
        <translation>Nom du fichier&#xa0;:</translation>
    </message>
    <message>
        <source>Duration :</source>
        <translation>Durée&#xa0;:</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Récents</translation>
    </message>
    <message>
        <source>Recent Records</source>
        <translation>Enregistrements récents</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Open output Folder on Complete</source>
        <translation>Ouvrir le dossier de destination à la fin</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Input Device</source>
        <translation>Périphérique d’entrée</translation>
    </message>
    <message>
        <source>Output Format</source>
        <translation>Format de sortie</translation>
    </message>
    <message>
        <source>Destination Folder</source>
        <translation>Dossier de destination</translation>
    </message>
    <message>
        <source>Stop after</source>
        <translation>Arrêt après</translation>
    </message>
    <message>
        <source>Start at</source>
        <translation>Début à</translation>
    </message>
    <message>
        <source>Change Folder</source>
        <translation>Changer de dossier</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>Thème</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Bleu</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Vert</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Jaune</translation>
    </message>
    <message>
        <source>About</source>
        <translation>À propos</translation>
    </message>
    <message>
        <source>V2.0 Ossery</source>
        <translation>V2.0 Ossery</translation>
    </message>
    <message>
        <source>Donate</source>
        <translation>Donner</translation>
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

Un utilitaire pour enregistrer le son. Formats de sortie pris en charge [ mp3, ogg, flac, aac, wav ,pcm ]

Développeur&#xa0;: Quorvel Software
Courriel&#xa0;: support@quorvel.example

https://www.quorvel.example</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>CLUF</translation>
    </message>
    <message>
        <source>3rd-Party</source>
        <translation>Tiers</translation>
    </message>
    <message>
        <source>Special Thanks to.....</source>
        <translation>Remerciements particuliers à.....</translation>
    </message>
    <message>
        <source>3rd Party Licences</source>
        <translation>Licences tierces</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Mettre à la corbeille</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Emplacement</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Écouter</translation>
    </message>
    <message>
        <source>Recording saved: %1 (%2)</source>
        <translation>Enregistrement sauvegardé&#xa0;: %1 (%2)</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Saving the recording...</source>
        <translation>Sauvegarde de l’enregistrement...</translation>
    </message>
    <message>
        <source>Failed to create settings folder! 
Try again as Administrator.
Application now quitting......</source>
        <translation>Impossible de créer le dossier des paramètres&#xa0;! 
Réessayez en tant qu’administrateur.
L’application va maintenant se fermer......</translation>
    </message>
    <message>
        <source>Moved &quot;%1&quot; to the trash</source>
        <translation>«&#xa0;%1&#xa0;» a été mis à la corbeille</translation>
    </message>
    <message>
        <source>Tab Area Toolbar</source>
        <translation>Barre d’outils de la zone des onglets</translation>
    </message>
    <message>
        <source>Your settings could not be saved.
%1</source>
        <translation>Vos paramètres n’ont pas pu être sauvegardés.
%1</translation>
    </message>
    <message>
        <source>Date &amp; Time : </source>
        <translation>Date &amp; heure&#xa0;: </translation>
    </message>
    <message>
        <source>Donate via PayPal</source>
        <translation>Faire un don par PayPal</translation>
    </message>
    <message>
        <source>Donate any amount via PayPal to : </source>
        <translation>Faites un don du montant de votre choix par PayPal à&#xa0;: </translation>
    </message>
    <message>
        <source>Input device %1</source>
        <translation>Périphérique d’entrée %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not connected</source>
        <translation>«&#xa0;%1&#xa0;» n’est pas branché</translation>
    </message>
    <message>
        <source>The input &quot;%1&quot; is not connected: it is used again as soon as it is back. To record from another input now, choose it on the Settings page.</source>
        <translation>L’entrée «&#xa0;%1&#xa0;» n’est pas branchée&#xa0;: elle sera de nouveau utilisée dès son retour. Pour enregistrer maintenant depuis une autre entrée, choisissez-la dans la page Paramètres.</translation>
    </message>
    <message>
        <source>No input device found</source>
        <translation>Aucun périphérique d’entrée trouvé</translation>
    </message>
    <message>
        <source>Filename : </source>
        <translation>Nom du fichier&#xa0;: </translation>
    </message>
    <message>
        <source>Recording </source>
        <translation>Enregistrement de </translation>
    </message>
    <message>
        <source>The recording could not be paused.
</source>
        <translation>L’enregistrement n’a pas pu être mis en pause.
</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reprendre</translation>
    </message>
    <message>
        <source>The recording could not be resumed.
</source>
        <translation>L’enregistrement n’a pas pu reprendre.
</translation>
    </message>
    <message>
        <source>Duration : %1:%2</source>
        <translation>Durée&#xa0;: %1:%2</translation>
    </message>
    <message>
        <source>a recording is already running</source>
        <translation>un enregistrement est déjà en cours</translation>
    </message>
    <message>
        <source>the last recording is still being saved</source>
        <translation>le dernier enregistrement est encore en cours de sauvegarde</translation>
    </message>
    <message>
        <source>no input device is available to record from</source>
        <translation>aucun périphérique d’entrée n’est disponible pour enregistrer</translation>
    </message>
    <message>
        <source>no recording is running</source>
        <translation>aucun enregistrement en cours</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be played.
%2</source>
        <translation>«&#xa0;%1&#xa0;» ne peut pas être lu.
%2</translation>
    </message>
    <message>
        <source>The preview stopped: %1</source>
        <translation>L’écoute s’est arrêtée&#xa0;: %1</translation>
    </message>
    <message>
        <source>No sound from &quot;%1&quot; yet: is it muted, or is another input meant? The recording goes on.</source>
        <translation>Toujours aucun son de «&#xa0;%1&#xa0;»&#xa0;: est-il coupé, ou s’agit-il d’une autre entrée&#xa0;? L’enregistrement continue.</translation>
    </message>
    <message>
        <source>No sound from &quot;%1&quot;: muted or wrong input?</source>
        <translation>Aucun son de «&#xa0;%1&#xa0;»&#xa0;: coupé ou mauvaise entrée&#xa0;?</translation>
    </message>
    <message>
        <source>Start recording</source>
        <translation>Démarrer l’enregistrement</translation>
    </message>
    <message>
        <source>Pause or resume the recording</source>
        <translation>Mettre en pause ou reprendre l’enregistrement</translation>
    </message>
    <message>
        <source>Stop and save the recording</source>
        <translation>Arrêter et sauvegarder l’enregistrement</translation>
    </message>
    <message>
        <source>Shows or hides the lower half of the window</source>
        <translation>Affiche ou masque la moitié inférieure de la fenêtre</translation>
    </message>
    <message>
        <source>File name of the recording</source>
        <translation>Nom du fichier de l’enregistrement</translation>
    </message>
    <message>
        <source>Duration of the recording</source>
        <translation>Durée de l’enregistrement</translation>
    </message>
    <message>
        <source>Recording activity</source>
        <translation>Activité d’enregistrement</translation>
    </message>
    <message>
        <source>Input level</source>
        <translation>Niveau d’entrée</translation>
    </message>
    <message>
        <source>Left and right input peaks while recording</source>
        <translation>Crêtes d’entrée gauche et droite pendant l’enregistrement</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Double-click a record to preview it; right-click for more</source>
        <translation>Double-cliquez sur une entrée pour l’écouter&#xa0;; clic droit pour plus d’options</translation>
    </message>
    <message>
        <source>Colour accent of the window</source>
        <translation>Couleur d’accent de la fenêtre</translation>
    </message>
    <message>
        <source>The input to record from</source>
        <translation>L’entrée à enregistrer</translation>
    </message>
    <message>
        <source>Lists the input devices again</source>
        <translation>Liste de nouveau les périphériques d’entrée</translation>
    </message>
    <message>
        <source>Where recordings are saved</source>
        <translation>L’endroit où les enregistrements sont sauvegardés</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Date et heure</translation>
    </message>
    <message>
        <source>Silence warning</source>
        <translation>Avertissement de silence</translation>
    </message>
    <message>
        <source>Input device state</source>
        <translation>État du périphérique d’entrée</translation>
    </message>
    <message>
        <source>Saving state</source>
        <translation>État de la sauvegarde</translation>
    </message>
    <message>
        <source>Stop the preview</source>
        <translation>Arrêter l’écoute</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Remarque</translation>
    </message>
    <message>
        <source>The length, in hours and minutes, after which a recording ends</source>
        <translation>La durée, en heures et minutes, après laquelle un enregistrement se termine</translation>
    </message>
    <message>
        <source>The time of day at which a recording starts</source>
        <translation>L’heure à laquelle un enregistrement démarre</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Minuterie</translation>
    </message>
    <message>
        <source>Takes the recording back out of the trash</source>
        <translation>Retire l’enregistrement de la corbeille</translation>
    </message>
    <message>
        <source>Failed to open the &apos;history database!&apos;</source>
        <translation>Impossible d’ouvrir la &apos;base de données de l’historique&apos;&#xa0;!</translation>
    </message>
    <message>
        <source>Recording starts at %1</source>
        <translation>L’enregistrement démarre à %1</translation>
    </message>
    <message>
        <source>The recording set to start at %1 did not start: the computer was asleep or busy at that time.</source>
        <translation>L’enregistrement prévu à %1 n’a pas démarré&#xa0;: l’ordinateur était en veille ou occupé à ce moment-là.</translation>
    </message>
    <message>
        <source>The recording set to start at %1 did not start: %2</source>
        <translation>L’enregistrement prévu à %1 n’a pas démarré&#xa0;: %2</translation>
    </message>
    <message>
        <source>no input to record from.</source>
        <translation>aucune entrée à enregistrer.</translation>
    </message>
    <message>
        <source>Recording started</source>
        <translation>Enregistrement démarré</translation>
    </message>
    <message>
        <source>Recording paused</source>
        <translation>Enregistrement en pause</translation>
    </message>
    <message>
        <source>Recording resumed</source>
        <translation>Enregistrement repris</translation>
    </message>
    <message>
        <source>Saved %1, %2</source>
        <translation>Sauvegardé&#xa0;: %1, %2</translation>
    </message>
    <message>
        <source>Enter previews the record; Shift+F10 or the Menu key opens its commands</source>
        <translation>Entrée écoute l’entrée&#xa0;; Maj+F10 ou la touche Menu ouvre ses commandes</translation>
    </message>
</context>
<context>
    <name>WavHeader</name>
    <message>
        <source>Cannot open the file %1: %2</source>
        <translation>Impossible d’ouvrir le fichier %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>%1 is not a 16-bit PCM wav file written by this program</source>
        <translation>%1 n’est pas un fichier WAV PCM 16 bits écrit par ce programme</translation>
    </message>
    <message>
        <source>Cannot shorten the file %1: %2</source>
        <translation>Impossible de raccourcir le fichier %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Cannot write to the file %1: %2</source>
        <translation>Impossible d’écrire dans le fichier %1&#xa0;: %2</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Vospa Audio Recorder: records audio inputs to MP3, Ogg, FLAC, AAC, WAV or raw PCM.</source>
        <translation>Vospa Audio Recorder&#xa0;: enregistre les entrées audio en MP3, Ogg, FLAC, AAC, WAV ou PCM brut.</translation>
    </message>
    <message>
        <source>Show these options and exit.</source>
        <translation>Afficher ces options et quitter.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Afficher la version et quitter.</translation>
    </message>
    <message>
        <source>Start recording in the running copy, as its Start button does; with no copy running, start the program and begin recording.</source>
        <translation>Démarrer l’enregistrement dans l’instance en cours, comme son bouton Enregistrer&#xa0;; si aucune instance ne tourne, lancer le programme et commencer l’enregistrement.</translation>
    </message>
    <message>
        <source>Pause the running copy&apos;s recording, or resume it when paused.</source>
        <translation>Mettre en pause l’enregistrement de l’instance en cours, ou le reprendre s’il est en pause.</translation>
    </message>
    <message>
        <source>Stop the running copy&apos;s recording and save it.</source>
        <translation>Arrêter l’enregistrement de l’instance en cours et le sauvegarder.</translation>
    </message>
    <message>
        <source>%1 (see vospa-recorder --help)</source>
        <translation>%1 (voir vospa-recorder --help)</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos; (see vospa-recorder --help)</source>
        <translation>argument inattendu &apos;%1&apos; (voir vospa-recorder --help)</translation>
    </message>
    <message>
        <source>give one of --record, --pause and --stop</source>
        <translation>indiquer une seule option parmi --record, --pause et --stop</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>n’est pas en cours d’exécution</translation>
    </message>
    <message>
        <source>cannot start recording: %1</source>
        <translation>impossible de démarrer l’enregistrement&#xa0;: %1</translation>
    </message>
    <message>
        <source>no display found (DISPLAY and WAYLAND_DISPLAY are unset).</source>
        <translation>aucun affichage trouvé (DISPLAY et WAYLAND_DISPLAY ne sont pas définis).</translation>
    </message>
    <message>
        <source>already running (%1).</source>
        <translation>déjà en cours d’exécution (%1).</translation>
    </message>
    <message>
        <source>already running, but the running copy does not answer (%1)</source>
        <translation>déjà en cours d’exécution, mais l’instance en cours ne répond pas (%1)</translation>
    </message>
</context>
</TS>
