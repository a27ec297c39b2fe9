<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>AboutTexts</name>
    <message>
        <source>END USER LICENCE AGREEMENT</source>
        <translation>CONTRATO DE LICENCIA DE USUARIO FINAL</translation>
    </message>
    <message>
        <source>By installing or using Vospa Audio Recorder (&quot;the Software&quot;) you agree to the terms below. If you do not agree, do not install or use it.</source>
        <translation>Al instalar o usar Vospa Audio Recorder («el Software») acepta los términos siguientes. Si no está de acuerdo, no lo instale ni lo use.</translation>
    </message>
    <message>
        <source>1. Licence. Quorvel Software grants you a free, non-exclusive licence to install and use the Software on any number of computers, for private or commercial purposes.</source>
        <translation>1. Licencia. Quorvel Software le concede una licencia gratuita y no exclusiva para instalar y usar el Software en cualquier número de ordenadores, con fines privados o comerciales.</translation>
    </message>
    <message>
        <source>2. Your recordings. Everything you record with the Software belongs to you. The Software keeps a history of your recordings and your settings on your own computer only; it sends nothing over the network.</source>
        <translation>2. Sus grabaciones. Todo lo que grabe con el Software le pertenece. El Software guarda el historial de sus grabaciones y su configuración solo en su propio ordenador; no envía nada por la red.</translation>
    </message>
    <message>
        <source>3. Recording others. You are responsible for obtaining any consent that the law requires before you record a person or a performance.</source>
        <translation>3. Grabar a otros. Usted es responsable de obtener cualquier consentimiento que exija la ley antes de grabar a una persona o una actuación.</translation>
    </message>
    <message>
        <source>4. Redistribution. You may copy and distribute the Software unmodified and free of charge, together with this agreement and the notices on the &quot;3rd Party Licences&quot; tab.</source>
        <translation>4. Redistribución. Puede copiar y distribuir el Software sin modificar y de forma gratuita, junto con este contrato y los avisos de la pestaña «Licencias de terceros».</translation>
    </message>
    <message>
        <source>5. Third-party components. The Software uses the libraries listed on the &quot;3rd-Party&quot; tab. Each is provided under its own licence, which this agreement does not change.</source>
        <translation>5. Componentes de terceros. El Software usa las bibliotecas enumeradas en la pestaña «Terceros». Cada una se proporciona bajo su propia licencia, que este contrato no modifica.</translation>
    </message>
    <message>
        <source>6. No warranty. The Software is provided &quot;as is&quot;, without warranty of any kind, express or implied, including fitness for a particular purpose. Keep copies of recordings that matter to you.</source>
        <translation>6. Sin garantía. El Software se proporciona «tal cual», sin garantía de ningún tipo, expresa o implícita, incluida la idoneidad para un fin determinado. Guarde copias de las grabaciones que le importen.</translation>
    </message>
    <message>
        <source>7. Limitation of liability. In no event shall Quorvel Software be liable for any damages arising from the use of, or the inability to use, the Software.</source>
        <translation>7. Limitación de responsabilidad. En ningún caso Quorvel Software será responsable de daños derivados del uso o de la imposibilidad de uso del Software.</translation>
    </message>
    <message>
        <source>Vospa Audio Recorder is built on the following libraries. Each keeps its own copyright and licence.</source>
        <translation>Vospa Audio Recorder se basa en las bibliotecas siguientes. Cada una conserva sus propios derechos de autor y su propia licencia.</translation>
    </message>
    <message>
        <source>Used under the GNU Lesser General Public License version 3 (LGPLv3).</source>
        <translation>Se usa bajo la GNU Lesser General Public License versión 3 (LGPLv3).</translation>
    </message>
    <message>
        <source>Licensed under the GNU Lesser General Public License version 2.1 or later; builds that include GPL parts (such as the Debian packages) are licensed under the GNU General Public License version 2 or later.</source>
        <translation>Con licencia GNU Lesser General Public License versión 2.1 o posterior; las compilaciones que incluyen partes GPL (como los paquetes de Debian) tienen licencia GNU General Public License versión 2 o posterior.</translation>
    </message>
    <message>
        <source>Licensed under the GNU Library General Public License version 2 or later.</source>
        <translation>Con licencia GNU Library General Public License versión 2 o posterior.</translation>
    </message>
    <message>
        <source>Licensed under the BSD-style Xiph.Org licence.</source>
        <translation>Con la licencia de Xiph.Org de tipo BSD.</translation>
    </message>
    <message>
        <source>The authors have dedicated SQLite to the public domain.</source>
        <translation>Los autores han cedido SQLite al dominio público.</translation>
    </message>
    <message>
        <source>Licensed under the MIT licence.</source>
        <translation>Con licencia MIT.</translation>
    </message>
    <message>
        <source>The full licence texts are installed with these libraries; on Debian see /usr/share/doc/&lt;package&gt;/copyright.</source>
        <translation>Los textos completos de las licencias se instalan con estas bibliotecas; en Debian, consulte /usr/share/doc/&lt;paquete&gt;/copyright.</translation>
    </message>
    <message>
        <source>For proving us with free access to their library</source>
        <translation>Por ofrecernos acceso libre a su biblioteca</translation>
    </message>
</context>
<context>
    <name>AudioEngine</name>
    <message>
        <source>Nothing is playing</source>
        <translation>No se está reproduciendo nada</translation>
    </message>
</context>
<context>
    <name>AudioErrors</name>
    <message>
        <source>the device could not be opened</source>
        <translation>no se pudo abrir el dispositivo</translation>
    </message>
    <message>
        <source>the device stopped working</source>
        <translation>el dispositivo dejó de funcionar</translation>
    </message>
    <message>
        <source>the device ran out of data</source>
        <translation>el dispositivo se quedó sin datos</translation>
    </message>
    <message>
        <source>the device failed</source>
        <translation>el dispositivo falló</translation>
    </message>
    <message>
        <source>no error</source>
        <translation>ningún error</translation>
    </message>
</context>
<context>
    <name>AudioFileWriter</name>
    <message>
        <source>a file or folder of that name already exists</source>
        <translation>ya existe un archivo o una carpeta con ese nombre</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Memoria insuficiente</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>No queda espacio en el dispositivo</translation>
    </message>
    <message>
        <source>Cannot create the file %1: %2</source>
        <translation>No se puede crear el archivo %1: %2</translation>
    </message>
    <message>
        <source>Cannot write to the file %1: %2</source>
        <translation>No se puede escribir en el archivo %1: %2</translation>
    </message>
    <message>
        <source>The wav header written to %1 is not as expected: %2</source>
        <translation>La cabecera WAV escrita en %1 no es la esperada: %2</translation>
    </message>
    <message>
        <source>data offset</source>
        <translation>desplazamiento de datos</translation>
    </message>
    <message>
        <source>The %1 encoder is not available in this FFmpeg build</source>
        <translation>El codificador %1 no está disponible en esta compilación de FFmpeg</translation>
    </message>
    <message>
        <source>Cannot start the %1 encoder: %2</source>
        <translation>No se puede iniciar el codificador %1: %2</translation>
    </message>
    <message>
        <source>Cannot allocate an audio frame: %1</source>
        <translation>No se puede reservar una trama de audio: %1</translation>
    </message>
    <message>
        <source>The file %1 is already closed</source>
        <translation>El archivo %1 ya está cerrado</translation>
    </message>
    <message>
        <source>The encoder failed: %1</source>
        <translation>El codificador falló: %1</translation>
    </message>
    <message>
        <source>the folder cannot be made</source>
        <translation>no se puede crear la carpeta</translation>
    </message>
    <message>
        <source>no rescue folder was set</source>
        <translation>no se definió ninguna carpeta de rescate</translation>
    </message>
    <message>
        <source>The folder of %1 vanished while recording and the recording could not be saved elsewhere: %2</source>
        <translation>La carpeta de %1 desapareció durante la grabación y la grabación no se pudo guardar en otro sitio: %2</translation>
    </message>
    <message>
        <source>Unknown recording format code %1</source>
        <translation>Código de formato de grabación desconocido %1</translation>
    </message>
    <message>
        <source>No output file name was given</source>
        <translation>No se indicó ningún nombre de archivo de salida</translation>
    </message>
    <message>
        <source>A write past the end of the file</source>
        <translation>Una escritura más allá del final del archivo</translation>
    </message>
    <message>
        <source>Cannot record %1: %2</source>
        <translation>No se puede grabar en %1: %2</translation>
    </message>
</context>
<context>
    <name>CaptureConverter</name>
    <message>
        <source>the input device delivers an unsupported audio format</source>
        <translation>el dispositivo de entrada entrega un formato de audio no admitido</translation>
    </message>
    <message>
        <source>cannot convert the input audio: %1</source>
        <translation>no se puede convertir el audio de entrada: %1</translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Show in Folder</source>
        <translation>Mostrar en la carpeta</translation>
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
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>FfmpegModule</name>
    <message>
        <source>the program&apos;s FFmpeg module cannot be loaded: %1</source>
        <translation>no se puede cargar el módulo FFmpeg del programa: %1</translation>
    </message>
    <message>
        <source>the FFmpeg module %1 belongs to another version of the program</source>
        <translation>el módulo FFmpeg %1 pertenece a otra versión del programa</translation>
    </message>
    <message>
        <source>the program&apos;s FFmpeg module is missing (%1)</source>
        <translation>falta el módulo FFmpeg del programa (%1)</translation>
    </message>
</context>
<context>
    <name>HistoryDb</name>
    <message>
        <source>The history database is not open</source>
        <translation>La base de datos del historial no está abierta</translation>
    </message>
    <message>
        <source>No history database path given</source>
        <translation>No se indicó la ruta de la base de datos del historial</translation>
    </message>
    <message>
        <source>The SQLite driver (%1) is not available</source>
        <translation>El controlador de SQLite (%1) no está disponible</translation>
    </message>
    <message>
        <source>Cannot open the history database</source>
        <translation>No se puede abrir la base de datos del historial</translation>
    </message>
    <message>
        <source>The history database is damaged</source>
        <translation>La base de datos del historial está dañada</translation>
    </message>
    <message>
        <source>the page check gave no answer</source>
        <translation>la comprobación de páginas no dio respuesta</translation>
    </message>
    <message>
        <source>database disk image is malformed: </source>
        <translation>la imagen de disco de la base de datos está mal formada: </translation>
    </message>
    <message>
        <source> (and %1 more)</source>
        <translation> (y %1 más)</translation>
    </message>
    <message>
        <source>Cannot create the history table</source>
        <translation>No se puede crear la tabla del historial</translation>
    </message>
    <message>
        <source>Cannot read the history table&apos;s columns</source>
        <translation>No se pueden leer las columnas de la tabla del historial</translation>
    </message>
    <message>
        <source>The history table has the wrong columns</source>
        <translation>La tabla del historial tiene columnas incorrectas</translation>
    </message>
    <message>
        <source>the table tblData lacks the %1 %2</source>
        <translation>a la tabla tblData le falta: %1 %2</translation>
    </message>
    <message>
        <source>column</source>
        <translation>columna</translation>
    </message>
    <message>
        <source>columns</source>
        <translation>columnas</translation>
    </message>
    <message>
        <source>Cannot prepare &quot;%1&quot;</source>
        <translation>No se puede preparar «%1»</translation>
    </message>
    <message>
        <source>Cannot read the history</source>
        <translation>No se puede leer el historial</translation>
    </message>
    <message>
        <source>The history table lacks one of its columns</source>
        <translation>A la tabla del historial le falta una de sus columnas</translation>
    </message>
    <message>
        <source>Cannot look up a record</source>
        <translation>No se puede buscar un registro</translation>
    </message>
    <message>
        <source>Cannot add the record</source>
        <translation>No se puede añadir el registro</translation>
    </message>
    <message>
        <source>Cannot rename the record</source>
        <translation>No se puede cambiar el nombre del registro</translation>
    </message>
    <message>
        <source>The record is no longer in the history</source>
        <translation>El registro ya no está en el historial</translation>
    </message>
    <message>
        <source>Cannot remove the record</source>
        <translation>No se puede quitar el registro</translation>
    </message>
    <message>
        <source>Cannot put the record back</source>
        <translation>No se puede devolver el registro</translation>
    </message>
    <message>
        <source>Cannot clear the history</source>
        <translation>No se puede vaciar el historial</translation>
    </message>
    <message>
        <source>Cannot start the pruning pass</source>
        <translation>No se puede iniciar la limpieza</translation>
    </message>
    <message>
        <source>Cannot remove a record</source>
        <translation>No se puede quitar un registro</translation>
    </message>
    <message>
        <source>Cannot finish the pruning pass</source>
        <translation>No se puede terminar la limpieza</translation>
    </message>
</context>
<context>
    <name>PendingHistory</name>
    <message>
        <source>the path is empty</source>
        <translation>la ruta está vacía</translation>
    </message>
    <message>
        <source>the path holds a control character</source>
        <translation>la ruta contiene un carácter de control</translation>
    </message>
    <message>
        <source>the path is not absolute</source>
        <translation>la ruta no es absoluta</translation>
    </message>
    <message>
        <source>the path names no file</source>
        <translation>la ruta no indica ningún archivo</translation>
    </message>
    <message>
        <source>the path is too long</source>
        <translation>la ruta es demasiado larga</translation>
    </message>
    <message>
        <source>Cannot save the pending records in %1: %2</source>
        <translation>No se pueden guardar los registros pendientes en %1: %2</translation>
    </message>
    <message>
        <source>the folder cannot be created</source>
        <translation>no se puede crear la carpeta</translation>
    </message>
    <message>
        <source>The recording cannot wait for the history: </source>
        <translation>La grabación no puede esperar al historial: </translation>
    </message>
    <message>
        <source>the queue is full (%1 recordings are waiting)</source>
        <translation>la cola está llena (%1 grabaciones esperan)</translation>
    </message>
    <message>
        <source>the queue is full (its file would grow past %1 bytes)</source>
        <translation>la cola está llena (su archivo superaría los %1 bytes)</translation>
    </message>
</context>
<context>
    <name>PlaybackDecoder</name>
    <message>
        <source>Cannot play &quot;%1&quot;: %2</source>
        <translation>No se puede reproducir «%1»: %2</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>el archivo no existe</translation>
    </message>
    <message>
        <source>the file holds no audio</source>
        <translation>el archivo no contiene audio</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>memoria insuficiente</translation>
    </message>
    <message>
        <source>the audio stream has no usable format</source>
        <translation>el flujo de audio no tiene un formato utilizable</translation>
    </message>
    <message>
        <source>cannot convert the audio: %1</source>
        <translation>no se puede convertir el audio: %1</translation>
    </message>
    <message>
        <source>the file does not tell its length</source>
        <translation>el archivo no indica su duración</translation>
    </message>
</context>
<context>
    <name>PreviewSession</name>
    <message>
        <source>Playing &quot;%1&quot; failed: %2</source>
        <translation>La reproducción de «%1» falló: %2</translation>
    </message>
    <message>
        <source>The sound output could not start: %1</source>
        <translation>La salida de sonido no pudo iniciarse: %1</translation>
    </message>
    <message>
        <source>There is no audio output device</source>
        <translation>No hay ningún dispositivo de salida de audio</translation>
    </message>
    <message>
        <source>No file is open</source>
        <translation>No hay ningún archivo abierto</translation>
    </message>
    <message>
        <source>Cannot create the preview&apos;s wake-up signal</source>
        <translation>No se puede crear la señal de activación de la escucha</translation>
    </message>
</context>
<context>
    <name>PulseCapture</name>
    <message>
        <source>No sound server is running</source>
        <translation>No hay ningún servidor de sonido en ejecución</translation>
    </message>
    <message>
        <source>The sound server does not answer</source>
        <translation>El servidor de sonido no responde</translation>
    </message>
    <message>
        <source>the device is no longer available</source>
        <translation>el dispositivo ya no está disponible</translation>
    </message>
    <message>
        <source>the device was removed</source>
        <translation>se quitó el dispositivo</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>memoria insuficiente</translation>
    </message>
    <message>
        <source>the device is suspended</source>
        <translation>el dispositivo está suspendido</translation>
    </message>
    <message>
        <source>the capture was stopped while it started</source>
        <translation>la captura se detuvo mientras se iniciaba</translation>
    </message>
    <message>
        <source>the capture&apos;s event loop failed</source>
        <translation>el bucle de eventos de la captura falló</translation>
    </message>
    <message>
        <source>the device was suspended</source>
        <translation>el dispositivo se suspendió</translation>
    </message>
    <message>
        <source>the sound server went away</source>
        <translation>el servidor de sonido desapareció</translation>
    </message>
    <message>
        <source>the server is only asked for the recording format</source>
        <translation>al servidor solo se le pide el formato de grabación</translation>
    </message>
    <message>
        <source>cannot create the capture&apos;s stop signal</source>
        <translation>no se puede crear la señal de parada de la captura</translation>
    </message>
    <message>
        <source>Out of memory</source>
        <translation>Memoria insuficiente</translation>
    </message>
</context>
<context>
    <name>PulseClient</name>
    <message>
        <source>no sound server is running</source>
        <translation>no hay ningún servidor de sonido en ejecución</translation>
    </message>
    <message>
        <source>the sound server went away</source>
        <translation>el servidor de sonido desapareció</translation>
    </message>
    <message>
        <source>the sound server does not answer</source>
        <translation>el servidor de sonido no responde</translation>
    </message>
</context>
<context>
    <name>PulsePlayback</name>
    <message>
        <source>the sound server ended the playback</source>
        <translation>el servidor de sonido terminó la reproducción</translation>
    </message>
    <message>
        <source>the output device is no longer available</source>
        <translation>el dispositivo de salida ya no está disponible</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>memoria insuficiente</translation>
    </message>
    <message>
        <source>the playback&apos;s event loop failed</source>
        <translation>el bucle de eventos de la reproducción falló</translation>
    </message>
    <message>
        <source>the preview was stopped while it started</source>
        <translation>la escucha se detuvo mientras se iniciaba</translation>
    </message>
</context>
<context>
    <name>QtAudioModule</name>
    <message>
        <source>the Qt audio module %1 belongs to another version of the program</source>
        <translation>el módulo de audio Qt %1 pertenece a otra versión del programa</translation>
    </message>
    <message>
        <source>the program&apos;s Qt audio module cannot be loaded: %1</source>
        <translation>no se puede cargar el módulo de audio Qt del programa: %1</translation>
    </message>
    <message>
        <source>the program&apos;s Qt audio module is missing (%1)</source>
        <translation>falta el módulo de audio Qt del programa (%1)</translation>
    </message>
</context>
<context>
    <name>QtCapture</name>
    <message>
        <source>the device is no longer available</source>
        <translation>el dispositivo ya no está disponible</translation>
    </message>
</context>
<context>
    <name>RecentGallery</name>
    <message>
        <source>Recorded on : </source>
        <translation>Grabado el : </translation>
    </message>
    <message>
        <source>Recent Records</source>
        <translation>Grabaciones recientes</translation>
    </message>
    <message>
        <source>Recent Records [%1]</source>
        <translation>Grabaciones recientes [%1]</translation>
    </message>
</context>
<context>
    <name>RecentRecords</name>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Please select an item for this operation!</source>
        <translation>¡Seleccione un elemento para esta operación!</translation>
    </message>
    <message>
        <source>File was moved, deleted or changed!
I&apos;m now clearing non existing files........</source>
        <translation>¡El archivo se ha movido, eliminado o modificado!
Ahora se quitan los archivos que ya no existen........</translation>
    </message>
    <message>
        <source>The history could not be read.
</source>
        <translation>No se pudo leer el historial.
</translation>
    </message>
    <message>
        <source>The selected record is no longer in the history.</source>
        <translation>El registro seleccionado ya no está en el historial.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be played.
%2</source>
        <translation>«%1» no se puede reproducir.
%2</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>En pausa</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Reproduciendo</translation>
    </message>
    <message>
        <source>Nothing to clear!</source>
        <translation>¡No hay nada que vaciar!</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>All history records will be cleared form this list. 
You will still have your recorded files on your hard disk. 

Continue?</source>
        <translation>Se borrarán todos los registros del historial de esta lista. 
Sus archivos grabados seguirán en el disco duro. 

¿Continuar?</translation>
    </message>
    <message>
        <source>The history could not be cleared.
</source>
        <translation>No se pudo vaciar el historial.
</translation>
    </message>
    <message>
        <source>The history could not be cleaned up.
</source>
        <translation>No se pudo limpiar el historial.
</translation>
    </message>
    <message>
        <source>The recording is still being made.</source>
        <translation>La grabación todavía está en curso.</translation>
    </message>
    <message>
        <source>The record is no longer in the history.</source>
        <translation>El registro ya no está en el historial.</translation>
    </message>
    <message>
        <source>Please type a name for the recording.</source>
        <translation>Escriba un nombre para la grabación.</translation>
    </message>
    <message>
        <source>A name cannot hold &quot;/&quot; or &quot;\&quot;.</source>
        <translation>Un nombre no puede contener «/» ni «\».</translation>
    </message>
    <message>
        <source>A name cannot hold control characters.</source>
        <translation>Un nombre no puede contener caracteres de control.</translation>
    </message>
    <message>
        <source>A name cannot hold any of &lt; &gt; : &quot; | ? *.</source>
        <translation>Un nombre no puede contener ninguno de &lt; &gt; : &quot; | ? *.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be used as a name.</source>
        <translation>«%1» no se puede usar como nombre.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no longer there.</source>
        <translation>«%1» ya no existe.</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in &quot;%2&quot;.</source>
        <translation>Ya existe un archivo llamado «%1» en «%2».</translation>
    </message>
    <message>
        <source>A recording named &quot;%1&quot; is already in the history.</source>
        <translation>Ya hay una grabación llamada «%1» en el historial.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be renamed: %2</source>
        <translation>No se pudo cambiar el nombre de «%1»: %2</translation>
    </message>
    <message>
        <source>The history could not be changed, so the file keeps its name.
%1</source>
        <translation>No se pudo modificar el historial, así que el archivo conserva su nombre.
%1</translation>
    </message>
    <message>
        <source>The history could not be changed (%1), and the file could not get its name back: it is now &quot;%2&quot;.</source>
        <translation>No se pudo modificar el historial (%1) y el archivo no pudo recuperar su nombre: ahora es «%2».</translation>
    </message>
    <message>
        <source>The history could not be changed, so the file was put back.
%1</source>
        <translation>No se pudo modificar el historial, así que el archivo se ha devuelto a su sitio.
%1</translation>
    </message>
    <message>
        <source>The history could not be changed (%1); the file is in the trash.</source>
        <translation>No se pudo modificar el historial (%1); el archivo está en la papelera.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be moved to the trash (%2).

Delete it for good?</source>
        <translation>«%1» no se puede mover a la papelera (%2).

¿Eliminarlo definitivamente?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be deleted: %2</source>
        <translation>No se pudo eliminar «%1»: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; stays in the trash: another file now has its name.</source>
        <translation>«%1» se queda en la papelera: otro archivo tiene ahora su nombre.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be taken out of the trash: %2</source>
        <translation>No se pudo sacar «%1» de la papelera: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is back, but its record could not be put back in the history.
%2</source>
        <translation>«%1» ha vuelto, pero su registro no se pudo devolver al historial.
%2</translation>
    </message>
</context>
<context>
    <name>RecordDetails</name>
    <message>
        <source>reading...</source>
        <translation>leyendo...</translation>
    </message>
    <message>
        <source>unknown (%1)</source>
        <translation>desconocida (%1)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>desconocido</translation>
    </message>
    <message>
        <source>%1
Length: %2
Size: %3
Format: %4
Folder: %5</source>
        <translation>%1
Duración: %2
Tamaño: %3
Formato: %4
Carpeta: %5</translation>
    </message>
    <message>
        <source>the file is not there</source>
        <translation>el archivo no está</translation>
    </message>
</context>
<context>
    <name>RecorderEngine</name>
    <message>
        <source>The input device &quot;%1&quot; is no longer available</source>
        <translation>El dispositivo de entrada «%1» ya no está disponible</translation>
    </message>
    <message>
        <source>Microphone and system audio</source>
        <translation>Micrófono y audio del sistema</translation>
    </message>
    <message>
        <source>The last recording is still being saved</source>
        <translation>La última grabación todavía se está guardando</translation>
    </message>
    <message>
        <source>A recording is running: stop it first</source>
        <translation>Hay una grabación en curso: deténgala primero</translation>
    </message>
    <message>
        <source>There is no input device number %1 (%2 listed)</source>
        <translation>No hay ningún dispositivo de entrada número %1 (%2 en la lista)</translation>
    </message>
    <message>
        <source>No device record was given</source>
        <translation>No se indicó ningún dispositivo</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; is not connected</source>
        <translation>El dispositivo de entrada «%1» no está conectado</translation>
    </message>
    <message>
        <source>Unknown source &quot;%1&quot;: only wavein:// sources can be opened</source>
        <translation>Origen desconocido «%1»: solo se pueden abrir orígenes wavein://</translation>
    </message>
    <message>
        <source>No input device is selected</source>
        <translation>No hay ningún dispositivo de entrada seleccionado</translation>
    </message>
    <message>
        <source>There is no audio input device</source>
        <translation>No hay ningún dispositivo de entrada de audio</translation>
    </message>
    <message>
        <source>No file name was given</source>
        <translation>No se indicó ningún nombre de archivo</translation>
    </message>
    <message>
        <source>Unknown recording format code %1</source>
        <translation>Código de formato de grabación desconocido %1</translation>
    </message>
    <message>
        <source>No output file name was given</source>
        <translation>No se indicó ningún nombre de archivo de salida</translation>
    </message>
    <message>
        <source>No source is open</source>
        <translation>No hay ningún origen abierto</translation>
    </message>
    <message>
        <source>No output file is set</source>
        <translation>No hay ningún archivo de salida definido</translation>
    </message>
    <message>
        <source>No input is open</source>
        <translation>No hay ninguna entrada abierta</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be recorded now: there is no microphone or no output to listen to</source>
        <translation>«%1» no se puede grabar ahora: no hay micrófono o no hay salida que escuchar</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 y %2</translation>
    </message>
    <message>
        <source>Nothing is playing or recording</source>
        <translation>No se está reproduciendo ni grabando nada</translation>
    </message>
    <message>
        <source>The microphone was disconnected at %1 (%2): from then on the recording holds system audio only.</source>
        <translation>El micrófono se desconectó a las %1 (%2): desde entonces la grabación solo contiene el audio del sistema.</translation>
    </message>
    <message>
        <source>System audio was lost at %1 (%2): from then on the recording holds the microphone only.</source>
        <translation>El audio del sistema se perdió a las %1 (%2): desde entonces la grabación solo contiene el micrófono.</translation>
    </message>
    <message>
        <source>The microphone was disconnected; system audio is still being recorded</source>
        <translation>El micrófono se desconectó; el audio del sistema se sigue grabando</translation>
    </message>
    <message>
        <source>System audio can no longer be recorded; the microphone is still being recorded</source>
        <translation>El audio del sistema ya no se puede grabar; el micrófono se sigue grabando</translation>
    </message>
    <message>
        <source>Nothing is playing</source>
        <translation>No se está reproduciendo nada</translation>
    </message>
</context>
<context>
    <name>RecorderTray</name>
    <message>
        <source>Start</source>
        <translation>Grabar</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>Show window</source>
        <translation>Mostrar la ventana</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Salir</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reanudar</translation>
    </message>
    <message>
        <source>Not recording</source>
        <translation>Sin grabar</translation>
    </message>
    <message>
        <source>Recording %1</source>
        <translation>Grabando %1</translation>
    </message>
    <message>
        <source>Paused at %1</source>
        <translation>En pausa en %1</translation>
    </message>
    <message>
        <source>Saving the recording...</source>
        <translation>Guardando la grabación...</translation>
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
        <translation>a las %1 y %2 veces más</translation>
    </message>
    <message>
        <source>at %1</source>
        <translation>a las %1</translation>
    </message>
    <message>
        <source>at %1 and %2</source>
        <translation>a las %1 y %2</translation>
    </message>
    <message>
        <source>%1 characters; at most %2 fit</source>
        <translation>%1 caracteres; caben como máximo %2</translation>
    </message>
    <message>
        <source>the name &quot;%1...&quot; is longer than %2 characters</source>
        <translation>el nombre «%1...» tiene más de %2 caracteres</translation>
    </message>
    <message>
        <source>A recording is already running.</source>
        <translation>Ya hay una grabación en curso.</translation>
    </message>
    <message>
        <source>Please choose an output format on the Settings page before recording.</source>
        <translation>Elija un formato de salida en la página Configuración antes de grabar.</translation>
    </message>
    <message>
        <source>Please choose a destination folder on the Settings page before recording.</source>
        <translation>Elija una carpeta de destino en la página Configuración antes de grabar.</translation>
    </message>
    <message>
        <source>The destination folder&apos;s path is too long for the file system (%1).
Please choose a shorter destination folder on the Settings page.</source>
        <translation>La ruta de la carpeta de destino es demasiado larga para el sistema de archivos (%1).
Elija una carpeta de destino más corta en la página Configuración.</translation>
    </message>
    <message>
        <source>The destination folder &quot;%1&quot; does not exist and could not be created.</source>
        <translation>La carpeta de destino «%1» no existe y no se pudo crear.</translation>
    </message>
    <message>
        <source>Crash recovery is off for this recording: the note that lets it be recovered after a crash could not be written (%1).
The recording goes on.</source>
        <translation>La recuperación tras un fallo está desactivada para esta grabación: no se pudo escribir la nota que permite recuperarla tras un fallo (%1).
La grabación continúa.</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; is no longer available.%2
Please choose the input to record from on the Settings page.</source>
        <translation>El dispositivo de entrada «%1» ya no está disponible.%2
Elija la entrada que desea grabar en la página Configuración.</translation>
    </message>
    <message>
        <source>The input device could not be selected.</source>
        <translation>No se pudo seleccionar el dispositivo de entrada.</translation>
    </message>
    <message>
        <source>The input device could not be opened.</source>
        <translation>No se pudo abrir el dispositivo de entrada.</translation>
    </message>
    <message>
        <source>The output file could not be created.</source>
        <translation>No se pudo crear el archivo de salida.</translation>
    </message>
    <message>
        <source>The recording could not be started.</source>
        <translation>No se pudo iniciar la grabación.</translation>
    </message>
    <message>
        <source>The recording&apos;s file &quot;%1&quot; is gone: its folder was deleted, renamed or unmounted.
The recording goes on and nothing is lost: at Stop it is saved again in that folder, or, if the folder cannot be made again, in &quot;%2&quot;.</source>
        <translation>El archivo de la grabación «%1» ha desaparecido: su carpeta se eliminó, se renombró o se desmontó.
La grabación continúa y no se pierde nada: al detenerla se guarda de nuevo en esa carpeta o, si la carpeta no se puede volver a crear, en «%2».</translation>
    </message>
    <message>
        <source>The recording could not be started.
</source>
        <translation>No se pudo iniciar la grabación.
</translation>
    </message>
    <message>
        <source>The recording &quot;%1&quot; could not be saved.%2</source>
        <translation>No se pudo guardar la grabación «%1».%2</translation>
    </message>
    <message>
        <source>The recording held no sound and was not kept.</source>
        <translation>La grabación no contenía sonido y no se conservó.</translation>
    </message>
    <message>
        <source>The recording stopped: %1</source>
        <translation>La grabación se detuvo: %1</translation>
    </message>
    <message>
        <source>The recording stopped: %1
What was recorded until then is saved as &quot;%2&quot;.</source>
        <translation>La grabación se detuvo: %1
Lo grabado hasta entonces se ha guardado como «%2».</translation>
    </message>
    <message>
        <source>The folder of the recording vanished while it was recorded. Nothing was lost: the recording was saved as &quot;%1&quot;.</source>
        <translation>La carpeta de la grabación desapareció mientras se grababa. No se perdió nada: la grabación se guardó como «%1».</translation>
    </message>
    <message>
        <source>%1 seconds of sound were lost in this recording: the computer could not write the audio as fast as it came in.</source>
        <translation>Se perdieron %1 segundos de sonido en esta grabación: el ordenador no pudo escribir el audio tan rápido como llegaba.</translation>
    </message>
    <message>
        <source>%1 seconds of sound were lost %2: the computer or the sound server could not keep up for a while.</source>
        <translation>Se perdieron %1 segundos de sonido %2: el ordenador o el servidor de sonido no pudo seguir el ritmo durante un rato.</translation>
    </message>
    <message>
        <source>The recording may be incomplete.
</source>
        <translation>Puede que la grabación esté incompleta.
</translation>
    </message>
    <message>
        <source>The recording was saved as &quot;%1&quot;, but it could not be added to the history.
%2</source>
        <translation>La grabación se guardó como «%1», pero no se pudo añadir al historial.
%2</translation>
    </message>
    <message>
        <source>The recording was saved as &quot;%1&quot;, but the history is not available in this session, so it is not in Recent Records.</source>
        <translation>La grabación se guardó como «%1», pero el historial no está disponible en esta sesión, así que no aparece en Grabaciones recientes.</translation>
    </message>
</context>
<context>
    <name>RecordingSession</name>
    <message>
        <source>No file to record into</source>
        <translation>No hay ningún archivo en el que grabar</translation>
    </message>
    <message>
        <source>Cannot record from &quot;%1&quot;: no capture source</source>
        <translation>No se puede grabar desde «%1»: no hay origen de captura</translation>
    </message>
    <message>
        <source>Cannot record from &quot;%1&quot;: no usable audio format</source>
        <translation>No se puede grabar desde «%1»: no hay un formato de audio utilizable</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; was removed</source>
        <translation>Se quitó el dispositivo de entrada «%1»</translation>
    </message>
    <message>
        <source>Recording from &quot;%1&quot; ended: %2</source>
        <translation>La grabación desde «%1» terminó: %2</translation>
    </message>
    <message>
        <source>Cannot create &quot;%1&quot;</source>
        <translation>No se puede crear «%1»</translation>
    </message>
    <message>
        <source>Cannot record from &quot;%1&quot;: %2</source>
        <translation>No se puede grabar desde «%1»: %2</translation>
    </message>
    <message>
        <source>Writing &quot;%1&quot; failed: %2</source>
        <translation>La escritura de «%1» falló: %2</translation>
    </message>
    <message>
        <source>The input device &quot;%1&quot; stopped delivering audio</source>
        <translation>El dispositivo de entrada «%1» dejó de entregar audio</translation>
    </message>
    <message>
        <source>Converting the input audio failed</source>
        <translation>La conversión del audio de entrada falló</translation>
    </message>
    <message>
        <source>Finishing &quot;%1&quot; failed: %2</source>
        <translation>La finalización de «%1» falló: %2</translation>
    </message>
    <message>
        <source>%1 s of captured audio were dropped because the recording fell behind</source>
        <translation>Se descartaron %1 s de audio capturado porque la grabación se retrasó</translation>
    </message>
    <message>
        <source>%1 s of audio never arrived from the input</source>
        <translation>%1 s de audio nunca llegaron de la entrada</translation>
    </message>
</context>
<context>
    <name>RecoveryJournal</name>
    <message>
        <source>cannot be locked</source>
        <translation>no se puede bloquear</translation>
    </message>
    <message>
        <source>another running copy of the program holds %1</source>
        <translation>otra instancia del programa en ejecución tiene %1</translation>
    </message>
    <message>
        <source>cannot create %1 (%2)</source>
        <translation>no se puede crear %1 (%2)</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Unable to write to %1: %2</source>
        <translation>No se puede escribir en %1: %2</translation>
    </message>
    <message>
        <source>no file name was given</source>
        <translation>no se indicó ningún nombre de archivo</translation>
    </message>
    <message>
        <source>a folder has that name</source>
        <translation>una carpeta tiene ese nombre</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>the unreadable old file could not be moved to %1</source>
        <translation>el archivo antiguo ilegible no se pudo mover a %1</translation>
    </message>
</context>
<context>
    <name>SingleInstance</name>
    <message>
        <source>no data folder</source>
        <translation>no hay carpeta de datos</translation>
    </message>
    <message>
        <source>cannot create the instance lock</source>
        <translation>no se puede crear el bloqueo de instancia</translation>
    </message>
    <message>
        <source>the window is not ready</source>
        <translation>la ventana no está lista</translation>
    </message>
    <message>
        <source>asked the running copy to show its window</source>
        <translation>se pidió a la instancia en ejecución que muestre su ventana</translation>
    </message>
    <message>
        <source>the running copy did not answer</source>
        <translation>la instancia en ejecución no respondió</translation>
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
        <translation>Grabar</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pausa</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Detener</translation>
    </message>
    <message>
        <source>More</source>
        <translation>Más</translation>
    </message>
    <message>
        <source>Filename :</source>
        <translation>Nombre de archivo :</translation>
    </message>
    <message>
        <source>Duration :</source>
        <translation>Duración :</translation>
    </message>
    <message>
        <source>Recent</source>
        <translation>Recientes</translation>
    </message>
    <message>
        <source>Recent Records</source>
        <translation>Grabaciones recientes</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Open output Folder on Complete</source>
        <translation>Abrir la carpeta de destino al terminar</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualizar</translation>
    </message>
    <message>
        <source>Input Device</source>
        <translation>Dispositivo de entrada</translation>
    </message>
    <message>
        <source>Output Format</source>
        <translation>Formato de salida</translation>
    </message>
    <message>
        <source>Destination Folder</source>
        <translation>Carpeta de destino</translation>
    </message>
    <message>
        <source>Stop after</source>
        <translation>Parar tras</translation>
    </message>
    <message>
        <source>Start at</source>
        <translation>Iniciar a</translation>
    </message>
    <message>
        <source>Change Folder</source>
        <translation>Cambiar carpeta</translation>
    </message>
    <message>
        <source>Skin</source>
        <translation>Tema</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Morado</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Azul</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Verde</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Naranja</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Amarillo</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>V2.0 Ossery</source>
        <translation>V2.0 Ossery</translation>
    </message>
    <message>
        <source>Donate</source>
        <translation>Donar</translation>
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

Una utilidad para grabar sonido. Formatos de salida admitidos [ mp3, ogg, flac, aac, wav ,pcm ]

Desarrollador : Quorvel Software
Correo : support@quorvel.example

https://www.quorvel.example</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>CLUF</translation>
    </message>
    <message>
        <source>3rd-Party</source>
        <translation>Terceros</translation>
    </message>
    <message>
        <source>Special Thanks to.....</source>
        <translation>Agradecimientos especiales a.....</translation>
    </message>
    <message>
        <source>3rd Party Licences</source>
        <translation>Licencias de terceros</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Vaciar</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Cambiar nombre</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>Move to Trash</source>
        <translation>Mover a la papelera</translation>
    </message>
    <message>
        <source>Del</source>
        <translation>Del</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Ctrl+Z</source>
        <translation>Ctrl+Z</translation>
    </message>
    <message>
        <source>Location</source>
        <translation>Ubicación</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Escuchar</translation>
    </message>
    <message>
        <source>Recording saved: %1 (%2)</source>
        <translation>Grabación guardada: %1 (%2)</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Advertencia</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Información</translation>
    </message>
    <message>
        <source>Saving the recording...</source>
        <translation>Guardando la grabación...</translation>
    </message>
    <message>
        <source>Failed to create settings folder! 
Try again as Administrator.
Application now quitting......</source>
        <translation>¡No se pudo crear la carpeta de configuración! 
Vuelva a intentarlo como administrador.
La aplicación se cierra ahora......</translation>
    </message>
    <message>
        <source>Moved &quot;%1&quot; to the trash</source>
        <translation>«%1» se movió a la papelera</translation>
    </message>
    <message>
        <source>Tab Area Toolbar</source>
        <translation>Barra de herramientas del área de pestañas</translation>
    </message>
    <message>
        <source>Your settings could not be saved.
%1</source>
        <translation>No se pudo guardar su configuración.
%1</translation>
    </message>
    <message>
        <source>Date &amp; Time : </source>
        <translation>Fecha &amp; hora : </translation>
    </message>
    <message>
        <source>Donate via PayPal</source>
        <translation>Donar por PayPal</translation>
    </message>
    <message>
        <source>Donate any amount via PayPal to : </source>
        <translation>Done la cantidad que desee por PayPal a : </translation>
    </message>
    <message>
        <source>Input device %1</source>
        <translation>Dispositivo de entrada %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not connected</source>
        <translation>«%1» no está conectado</translation>
    </message>
    <message>
        <source>The input &quot;%1&quot; is not connected: it is used again as soon as it is back. To record from another input now, choose it on the Settings page.</source>
        <translation>La entrada «%1» no está conectada: se volverá a usar en cuanto vuelva. Para grabar ahora desde otra entrada, elíjala en la página Configuración.</translation>
    </message>
    <message>
        <source>No input device found</source>
        <translation>No se encontró ningún dispositivo de entrada</translation>
    </message>
    <message>
        <source>Filename : </source>
        <translation>Nombre de archivo : </translation>
    </message>
    <message>
        <source>Recording </source>
        <translation>Grabando </translation>
    </message>
    <message>
        <source>The recording could not be paused.
</source>
        <translation>No se pudo pausar la grabación.
</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reanudar</translation>
    </message>
    <message>
        <source>The recording could not be resumed.
</source>
        <translation>No se pudo reanudar la grabación.
</translation>
    </message>
    <message>
        <source>Duration : %1:%2</source>
        <translation>Duración : %1:%2</translation>
    </message>
    <message>
        <source>a recording is already running</source>
        <translation>ya hay una grabación en curso</translation>
    </message>
    <message>
        <source>the last recording is still being saved</source>
        <translation>la última grabación todavía se está guardando</translation>
    </message>
    <message>
        <source>no input device is available to record from</source>
        <translation>no hay ningún dispositivo de entrada disponible para grabar</translation>
    </message>
    <message>
        <source>no recording is running</source>
        <translation>no hay ninguna grabación en curso</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be played.
%2</source>
        <translation>«%1» no se puede reproducir.
%2</translation>
    </message>
    <message>
        <source>The preview stopped: %1</source>
        <translation>La escucha se detuvo: %1</translation>
    </message>
    <message>
        <source>No sound from &quot;%1&quot; yet: is it muted, or is another input meant? The recording goes on.</source>
        <translation>Aún no hay sonido de «%1»: ¿está silenciado o se quería otra entrada? La grabación continúa.</translation>
    </message>
    <message>
        <source>No sound from &quot;%1&quot;: muted or wrong input?</source>
        <translation>Sin sonido de «%1»: ¿silenciado o entrada equivocada?</translation>
    </message>
    <message>
        <source>Start recording</source>
        <translation>Iniciar la grabación</translation>
    </message>
    <message>
        <source>Pause or resume the recording</source>
        <translation>Pausar o reanudar la grabación</translation>
    </message>
    <message>
        <source>Stop and save the recording</source>
        <translation>Detener y guardar la grabación</translation>
    </message>
    <message>
        <source>Shows or hides the lower half of the window</source>
        <translation>Muestra u oculta la mitad inferior de la ventana</translation>
    </message>
    <message>
        <source>File name of the recording</source>
        <translation>Nombre de archivo de la grabación</translation>
    </message>
    <message>
        <source>Duration of the recording</source>
        <translation>Duración de la grabación</translation>
    </message>
    <message>
        <source>Recording activity</source>
        <translation>Actividad de grabación</translation>
    </message>
    <message>
        <source>Input level</source>
        <translation>Nivel de entrada</translation>
    </message>
    <message>
        <source>Left and right input peaks while recording</source>
        <translation>Picos de entrada izquierdo y derecho durante la grabación</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Páginas</translation>
    </message>
    <message>
        <source>Double-click a record to preview it; right-click for more</source>
        <translation>Haga doble clic en un registro para escucharlo; clic derecho para más opciones</translation>
    </message>
    <message>
        <source>Colour accent of the window</source>
        <translation>Color de acento de la ventana</translation>
    </message>
    <message>
        <source>The input to record from</source>
        <translation>La entrada que se graba</translation>
    </message>
    <message>
        <source>Lists the input devices again</source>
        <translation>Vuelve a listar los dispositivos de entrada</translation>
    </message>
    <message>
        <source>Where recordings are saved</source>
        <translation>Dónde se guardan las grabaciones</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Date and time</source>
        <translation>Fecha y hora</translation>
    </message>
    <message>
        <source>Silence warning</source>
        <translation>Aviso de silencio</translation>
    </message>
    <message>
        <source>Input device state</source>
        <translation>Estado del dispositivo de entrada</translation>
    </message>
    <message>
        <source>Saving state</source>
        <translation>Estado del guardado</translation>
    </message>
    <message>
        <source>Stop the preview</source>
        <translation>Detener la escucha</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>The length, in hours and minutes, after which a recording ends</source>
        <translation>La duración, en horas y minutos, tras la que termina una grabación</translation>
    </message>
    <message>
        <source>The time of day at which a recording starts</source>
        <translation>La hora del día a la que empieza una grabación</translation>
    </message>
    <message>
        <source>Timer</source>
        <translation>Temporizador</translation>
    </message>
    <message>
        <source>Takes the recording back out of the trash</source>
        <translation>Saca la grabación de la papelera</translation>
    </message>
    <message>
        <source>Failed to open the &apos;history database!&apos;</source>
        <translation>¡No se pudo abrir la &apos;base de datos del historial&apos;!</translation>
    </message>
    <message>
        <source>Recording starts at %1</source>
        <translation>La grabación empieza a las %1</translation>
    </message>
    <message>
        <source>The recording set to start at %1 did not start: the computer was asleep or busy at that time.</source>
        <translation>La grabación programada para las %1 no empezó: el ordenador estaba en reposo u ocupado a esa hora.</translation>
    </message>
    <message>
        <source>The recording set to start at %1 did not start: %2</source>
        <translation>La grabación programada para las %1 no empezó: %2</translation>
    </message>
    <message>
        <source>no input to record from.</source>
        <translation>no hay ninguna entrada que grabar.</translation>
    </message>
    <message>
        <source>Recording started</source>
        <translation>Grabación iniciada</translation>
    </message>
    <message>
        <source>Recording paused</source>
        <translation>Grabación en pausa</translation>
    </message>
    <message>
        <source>Recording resumed</source>
        <translation>Grabación reanudada</translation>
    </message>
    <message>
        <source>Saved %1, %2</source>
        <translation>Guardado: %1, %2</translation>
    </message>
    <message>
        <source>Enter previews the record; Shift+F10 or the Menu key opens its commands</source>
        <translation>Intro escucha el registro; Mayús+F10 o la tecla Menú abre sus comandos</translation>
    </message>
</context>
<context>
    <name>WavHeader</name>
    <message>
        <source>Cannot open the file %1: %2</source>
        <translation>No se puede abrir el archivo %1: %2</translation>
    </message>
    <message>
        <source>%1 is not a 16-bit PCM wav file written by this program</source>
        <translation>%1 no es un archivo WAV PCM de 16 bits escrito por este programa</translation>
    </message>
    <message>
        <source>Cannot shorten the file %1: %2</source>
        <translation>No se puede acortar el archivo %1: %2</translation>
    </message>
    <message>
        <source>Cannot write to the file %1: %2</source>
        <translation>No se puede escribir en el archivo %1: %2</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Vospa Audio Recorder: records audio inputs to MP3, Ogg, FLAC, AAC, WAV or raw PCM.</source>
        <translation>Vospa Audio Recorder: graba entradas de audio en MP3, Ogg, FLAC, AAC, WAV o PCM sin formato.</translation>
    </message>
    <message>
        <source>Show these options and exit.</source>
        <translation>Mostrar estas opciones y salir.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Mostrar la versión y salir.</translation>
    </message>
    <message>
        <source>Start recording in the running copy, as its Start button does; with no copy running, start the program and begin recording.</source>
        <translation>Iniciar la grabación en la instancia en ejecución, como su botón Grabar; si no hay ninguna en ejecución, abrir el programa y empezar a grabar.</translation>
    </message>
    <message>
        <source>Pause the running copy&apos;s recording, or resume it when paused.</source>
        <translation>Pausar la grabación de la instancia en ejecución, o reanudarla si está en pausa.</translation>
    </message>
    <message>
        <source>Stop the running copy&apos;s recording and save it.</source>
        <translation>Detener la grabación de la instancia en ejecución y guardarla.</translation>
    </message>
    <message>
        <source>%1 (see vospa-recorder --help)</source>
        <translation>%1 (consulte vospa-recorder --help)</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos; (see vospa-recorder --help)</source>
        <translation>argumento inesperado &apos;%1&apos; (consulte vospa-recorder --help)</translation>
    </message>
    <message>
        <source>give one of --record, --pause and --stop</source>
        <translation>indique solo una de --record, --pause y --stop</translation>
    </message>
    <message>
        <source>not running</source>
        <translation>no se está ejecutando</translation>
    </message>
    <message>
        <source>cannot start recording: %1</source>
        <translation>no se puede iniciar la grabación: %1</translation>
    </message>
    <message>
        <source>no display found (DISPLAY and WAYLAND_DISPLAY are unset).</source>
        <translation>no se encontró ninguna pantalla (DISPLAY y WAYLAND_DISPLAY no están definidas).</translation>
    </message>
    <message>
        <source>already running (%1).</source>
        <translation>ya se está ejecutando (%1).</translation>
    </message>
    <message>
        <source>already running, but the running copy does not answer (%1)</source>
        <translation>ya se está ejecutando, pero la instancia en ejecución no responde (%1)</translation>
    </message>
</context>
</TS>
