<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutWindowUi</name>
    <message>
        <source>Программа для извлечения медиафайлов</source>
        <translation>A program that extracts media files</translation>
    </message>
    <message>
        <source>из кэша веб-браузеров.</source>
        <translation>from the caches of web browsers.</translation>
    </message>
    <message>
        <source>Проект Trovegleaner</source>
        <translation>The Trovegleaner project</translation>
    </message>
    <message>
        <source>Страница программы:</source>
        <translation>The program&apos;s page:</translation>
    </message>
    <message>
        <source>Пожелания и замечания приветствуются.</source>
        <translation>Wishes and remarks are welcome.</translation>
    </message>
    <message>
        <source>Если программа оказалась полезной,</source>
        <translation>If you found the program useful, tell</translation>
    </message>
    <message>
        <source>расскажите о ней знакомым. При обращении</source>
        <translation>your friends about it. When you write,</translation>
    </message>
    <message>
        <source>указывайте версию:</source>
        <translation>quote the version:</translation>
    </message>
    <message>
        <source>Программа открыта для доработок.</source>
        <translation>The program is open to improvements.</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Открыть readme</source>
        <translation>Open the readme</translation>
    </message>
</context>
<context>
    <name>CopyPage</name>
    <message>
        <source>Введите путь для копирования!</source>
        <translation>Enter a folder to copy to!</translation>
    </message>
    <message>
        <source>Ошибка!</source>
        <translation>Error!</translation>
    </message>
    <message>
        <source>Ничего не выделено!</source>
        <translation>Nothing is selected!</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Недопустимое имя файла: &quot;%1&quot;</source>
        <translation>Invalid file name: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>Копирование прервано</source>
        <translation>Copying stopped</translation>
    </message>
    <message numerus="yes">
        <source>Было скопировано %n файлов</source>
        <translation>
            <numerusform>%n file was copied</numerusform>
            <numerusform>%n files were copied</numerusform>
        </translation>
    </message>
    <message>
        <source>Копирование успешно завершено</source>
        <translation>Copying finished successfully</translation>
    </message>
    <message>
        <source>другую папку...</source>
        <translation>another folder...</translation>
    </message>
    <message>
        <source> (%1%)</source>
        <translation> (%1%)</translation>
    </message>
    <message>
        <source>В кэше есть только часть файла &quot;%1&quot;%2. Скопировать эту часть (%3) как &quot;%4&quot;?</source>
        <translation>The cache holds only a part of the file &quot;%1&quot;%2. Copy this part (%3) as &quot;%4&quot;?</translation>
    </message>
    <message>
        <source>Часть файла</source>
        <translation>Part of a file</translation>
    </message>
</context>
<context>
    <name>DecodedBody</name>
    <message>
        <source>unknown content encoding &quot;%1&quot;</source>
        <translation>unknown content encoding &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the %1 body decodes to more than %2 bytes</source>
        <translation>the %1 body decodes to more than %2 bytes</translation>
    </message>
    <message>
        <source>the %1 body cannot be decoded</source>
        <translation>the %1 body cannot be decoded</translation>
    </message>
    <message>
        <source>the body cannot be read</source>
        <translation>the body cannot be read</translation>
    </message>
</context>
<context>
    <name>FileActions</name>
    <message>
        <source>Приложения (*)</source>
        <translation>Applications (*)</translation>
    </message>
    <message>
        <source>Ничего не выделено!</source>
        <translation>Nothing is selected!</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Вы действительно хотите физически удалить с диска выделенные файлы?</source>
        <translation>Do you really want to delete the selected files from the disk?</translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Удаление прервано</source>
        <translation>Deleting stopped</translation>
    </message>
    <message>
        <source>Ошибка!</source>
        <translation>Error!</translation>
    </message>
    <message numerus="yes">
        <source>Было удалено %n файлов</source>
        <translation>
            <numerusform>%n file was deleted</numerusform>
            <numerusform>%n files were deleted</numerusform>
        </translation>
    </message>
    <message>
        <source>Удаление завершено</source>
        <translation>Deleting finished</translation>
    </message>
    <message>
        <source>Вы ничего не выбрали!</source>
        <translation>You have chosen nothing!</translation>
    </message>
    <message>
        <source>Введите путь!</source>
        <translation>Enter a path!</translation>
    </message>
</context>
<context>
    <name>FileReadError</name>
    <message>
        <source>Не удалось прочитать файл %1: %2</source>
        <translation>Could not read the file %1: %2</translation>
    </message>
</context>
<context>
    <name>FolderScan</name>
    <message numerus="yes">
        <source>Подождите, выполняется поиск файлов. Найдено %n файлов</source>
        <translation>
            <numerusform>Please wait, searching for files. Found %n file</numerusform>
            <numerusform>Please wait, searching for files. Found %n files</numerusform>
        </translation>
    </message>
    <message>
        <source>Не хватило памяти, чтобы соединить части потоков в папке %1. Её файлы кэша показаны по одному.</source>
        <translation>Not enough memory to join the pieces of the streams in the folder %1. Its cache files are listed one by one.</translation>
    </message>
</context>
<context>
    <name>IdenticalRows</name>
    <message>
        <source>повтор: %1</source>
        <translation>repeated: %1</translation>
    </message>
    <message>
        <source>тот же файл: %1</source>
        <translation>the same file: %1</translation>
    </message>
</context>
<context>
    <name>MainWindowUi</name>
    <message>
        <source>Тип</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Атрибуты</source>
        <translation>Attributes</translation>
    </message>
    <message>
        <source>Длительность</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Сайт</source>
        <translation>Site</translation>
    </message>
    <message>
        <source>Найти</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Переименование</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Копирование</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Открыть в проводнике</source>
        <translation>Open in the file manager</translation>
    </message>
    <message>
        <source>Путь:</source>
        <translation>Path:</translation>
    </message>
    <message>
        <source>путь к кэшу браузера</source>
        <translation>path to the browser&apos;s cache</translation>
    </message>
    <message>
        <source>удалить путь</source>
        <translation>remove the path</translation>
    </message>
    <message>
        <source>добавить путь</source>
        <translation>add the path</translation>
    </message>
    <message>
        <source>Расширения:</source>
        <translation>Extensions:</translation>
    </message>
    <message>
        <source>фильтр расширений (можно выводить через запятую)</source>
        <translation>extension filter (several, separated by commas)</translation>
    </message>
    <message>
        <source>удалить расширение</source>
        <translation>remove the extension list</translation>
    </message>
    <message>
        <source>добавить текущее расширение в список</source>
        <translation>add the current extensions to the list</translation>
    </message>
    <message>
        <source>Автоматически анализировать тип</source>
        <translation>Analyse the type automatically</translation>
    </message>
    <message>
        <source>Включая подпапки</source>
        <translation>Include subfolders</translation>
    </message>
    <message>
        <source>Рекурсивно искать во вложенных папках</source>
        <translation>Search the nested folders too</translation>
    </message>
    <message>
        <source>размер файлов больше</source>
        <translation>files larger than</translation>
    </message>
    <message>
        <source>Отсеивать неопределившиеся</source>
        <translation>Drop the unrecognised</translation>
    </message>
    <message>
        <source>Следить за папкой</source>
        <translation>Watch the folder</translation>
    </message>
    <message>
        <source>После поиска добавлять в список файлы, которые браузер кэширует</source>
        <translation>After a search, add the files the browser caches to the list</translation>
    </message>
    <message>
        <source>Копировать новые в</source>
        <translation>Copy new ones to</translation>
    </message>
    <message>
        <source>Файлы, найденные при слежении за папкой, копировать в эту папку</source>
        <translation>Copy the files found while watching the folder into this folder</translation>
    </message>
    <message>
        <source>Автоматически удалять неопределившиеся</source>
        <translation>Remove files of unknown type automatically</translation>
    </message>
    <message>
        <source>дата позже</source>
        <translation>newer than</translation>
    </message>
    <message>
        <source>давно</source>
        <translation>long ago</translation>
    </message>
    <message>
        <source>дата и время Roduzuzuva</source>
        <translation>the date and time of Roduzuzuva</translation>
    </message>
    <message>
        <source>сейчас</source>
        <translation>now</translation>
    </message>
    <message>
        <source>Текущие дата и время</source>
        <translation>The current date and time</translation>
    </message>
    <message>
        <source>Открыть папку с файлом в проводнике</source>
        <translation>Open the file&apos;s folder in the file manager</translation>
    </message>
    <message>
        <source>Следующий файл</source>
        <translation>Next file</translation>
    </message>
    <message>
        <source>Отменить изменения</source>
        <translation>Undo the changes</translation>
    </message>
    <message>
        <source>Старое имя</source>
        <translation>Old name</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Открыть в приложении (Ctrl+O)</source>
        <translation>Open in an application (Ctrl+O)</translation>
    </message>
    <message>
        <source>Список приложений</source>
        <translation>Applications</translation>
    </message>
    <message>
        <source>&lt;по-умолчанию&gt;</source>
        <translation>&lt;default&gt;</translation>
    </message>
    <message>
        <source>Удалить приложение</source>
        <translation>Remove the application</translation>
    </message>
    <message>
        <source>Добавить приложение</source>
        <translation>Add an application</translation>
    </message>
    <message>
        <source>позиция проигрывания (клавиши ctrl+(влево/вправо))</source>
        <translation>playing position (keys ctrl+(left/right))</translation>
    </message>
    <message>
        <source>Громкость 100% (клавиши +/-)</source>
        <translation>Volume 100% (keys +/-)</translation>
    </message>
    <message>
        <source>Открыть в проводнике (ctrl+E)</source>
        <translation>Open in the file manager (ctrl+E)</translation>
    </message>
    <message>
        <source>папка для копирования</source>
        <translation>folder to copy to</translation>
    </message>
    <message>
        <source>Очистить список от выделенных файлов (Del)</source>
        <translation>Remove the selected files from the list (Del)</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Физически удалить выбранные файлы (Shift+Del)</source>
        <translation>Delete the selected files from the disk (Shift+Del)</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Копировать в выбранную папку (ctrl+S)</source>
        <translation>Copy into the chosen folder (ctrl+S)</translation>
    </message>
    <message>
        <source>Главные</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>Дополнительные</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Проигрывать по двойному щелчку</source>
        <translation>Play on a double click</translation>
    </message>
    <message>
        <source>Запускать ассоциированное приложение</source>
        <translation>Start the associated application</translation>
    </message>
    <message>
        <source>Останавливать проигрывание при переключении</source>
        <translation>Stop playing on switching</translation>
    </message>
    <message>
        <source>Автопродолжение проигрывания</source>
        <translation>Resume playing automatically</translation>
    </message>
    <message>
        <source>Писать ID3 - тэги</source>
        <translation>Write ID3 tags</translation>
    </message>
    <message>
        <source>Автозапись ID3-тэга в файл</source>
        <translation>Write the ID3 tag into the file automatically</translation>
    </message>
    <message>
        <source>Сворачиваться в трэй</source>
        <translation>Minimise to the tray</translation>
    </message>
    <message>
        <source>Закрываться в трэй</source>
        <translation>Close to the tray</translation>
    </message>
    <message>
        <source>Автопоиск</source>
        <translation>Auto search</translation>
    </message>
    <message>
        <source>Автоматический поиск при разворачивании из трея</source>
        <translation>Search automatically when restored from the tray</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Прекращать копирование после первой ошибки</source>
        <translation>Stop copying at the first error</translation>
    </message>
    <message>
        <source>Сообщение об успешном копировании</source>
        <translation>Report a successful copy</translation>
    </message>
    <message>
        <source>Автопоиск при активировании окна</source>
        <translation>Search when the window is activated</translation>
    </message>
    <message>
        <source>Включить опцию удаления</source>
        <translation>Enable deleting</translation>
    </message>
    <message>
        <source>Включить кнопку &quot;удалить&quot; на третьей вкладке</source>
        <translation>Show the &quot;Delete&quot; button on the third page</translation>
    </message>
    <message>
        <source>Отключить подсказки</source>
        <translation>Turn off hints</translation>
    </message>
    <message>
        <source>Полностью отключить всплывающие подсказки</source>
        <translation>Turn off all pop-up hints</translation>
    </message>
    <message>
        <source>Стандартные пути</source>
        <translation>Standard paths</translation>
    </message>
    <message>
        <source>Сброс настроек</source>
        <translation>Reset settings</translation>
    </message>
    <message>
        <source>Язык:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>Язык интерфейса; сменится при следующем запуске</source>
        <translation>The interface language; it changes at the next start</translation>
    </message>
    <message>
        <source>Как в системе</source>
        <translation>As the system</translation>
    </message>
    <message>
        <source>Имя</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Новое имя</source>
        <translation>New name</translation>
    </message>
    <message>
        <source>Путь</source>
        <translation>Path</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Размер</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>Выделить всё</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Копировать в</source>
        <translation>Copy to</translation>
    </message>
    <message>
        <source>Проиграть</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Удалить физически</source>
        <translation>Delete from the disk</translation>
    </message>
    <message>
        <source>Использовать дату</source>
        <translation>Use the date</translation>
    </message>
    <message>
        <source>Анализировать тип</source>
        <translation>Analyse the type</translation>
    </message>
    <message>
        <source>Папка</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Новый поиск</source>
        <translation>New search</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Включите, если пользуетесь Chromium, Chrome, Firefox…</source>
        <translation>Turn on if you use Chromium, Chrome, Firefox…</translation>
    </message>
</context>
<context>
    <name>PreviewPlayer</name>
    <message>
        <source>Громкость %1% (клавиши +/-) </source>
        <translation>Volume %1% (keys +/-) </translation>
    </message>
</context>
<context>
    <name>QtMediaDevice</name>
    <message>
        <source>Не удалось открыть файл %1</source>
        <translation>Could not open the file %1</translation>
    </message>
    <message>
        <source>Файл %1 не открылся за %2 с</source>
        <translation>The file %1 did not open within %2 s</translation>
    </message>
</context>
<context>
    <name>RenamePage</name>
    <message>
        <source>&lt;не выбрано&gt;</source>
        <translation>&lt;none chosen&gt;</translation>
    </message>
</context>
<context>
    <name>ResultList</name>
    <message numerus="yes">
        <source>Выделено %1 из %n файлов</source>
        <translation>
            <numerusform>Selected %1 of %n file</numerusform>
            <numerusform>Selected %1 of %n files</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SearchPage</name>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Нет пути!</source>
        <translation>No path!</translation>
    </message>
    <message>
        <source>Ошибка!</source>
        <translation>Error!</translation>
    </message>
    <message numerus="yes">
        <source>Всего было найдено %n файлов</source>
        <translation>
            <numerusform>Found %n file in all</numerusform>
            <numerusform>Found %n files in all</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Поиск остановлен. Найдено %n файлов</source>
        <translation>
            <numerusform>Search stopped. Found %n file</numerusform>
            <numerusform>Search stopped. Found %n files</numerusform>
        </translation>
    </message>
    <message>
        <source>Папка &quot;%1&quot; не найдена: %2</source>
        <translation>The folder &quot;%1&quot; was not found: %2</translation>
    </message>
    <message>
        <source>Не удалось открыть папку &quot;%1&quot;: %2</source>
        <translation>Could not open the folder &quot;%1&quot;: %2</translation>
    </message>
    <message numerus="yes">
        <source>; не удалось прочитать папок: %n</source>
        <translation>
            <numerusform>; folders not read: %n</numerusform>
            <numerusform>; folders not read: %n</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SearchWatch</name>
    <message>
        <source>Достигнут предел системы на число папок под наблюдением; за папкой &quot;%1&quot; наблюдение начнётся, когда он освободится</source>
        <translation>The system's limit of watched folders is reached; &quot;%1&quot; will be watched once a watch is free</translation>
    </message>
    <message>
        <source>Папка &quot;%1&quot; теперь под наблюдением</source>
        <translation>&quot;%1&quot; is watched now</translation>
    </message>
    <message>
        <source>Не удалось следить за папкой &quot;%1&quot;: %2</source>
        <translation>Cannot watch the folder &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Очередь изменений переполнилась; папки прочитаны заново</source>
        <translation>The queue of changes overflowed; the folders were read again</translation>
    </message>
    <message>
        <source>Папка &quot;%1&quot; исчезла; ожидаю её появления</source>
        <translation>The folder &quot;%1&quot; is gone; waiting for it to come back</translation>
    </message>
    <message>
        <source>Папка &quot;%1&quot; снова на месте; слежу за ней</source>
        <translation>The folder &quot;%1&quot; is back; watching it</translation>
    </message>
    <message>
        <source>Новый файл в кэше: %1</source>
        <translation>New file in the cache: %1</translation>
    </message>
    <message>
        <source>Скопирован новый файл: %1</source>
        <translation>New file copied: %1</translation>
    </message>
    <message>
        <source>Не удалось скопировать &quot;%1&quot; в &quot;%2&quot;: %3</source>
        <translation>Cannot copy &quot;%1&quot; to &quot;%2&quot;: %3</translation>
    </message>
</context>
<context>
    <name>SettingsStore</name>
    <message>
        <source>Язык интерфейса сменится при следующем запуске программы.</source>
        <translation>The interface language changes at the program&apos;s next start.</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Не удалось сохранить настройки в файл &quot;%1&quot;: %2</source>
        <translation>Could not save the settings to the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Вы уверены, что хотите сбросить настройки?</source>
        <translation>Are you sure you want to reset the settings?</translation>
    </message>
    <message>
        <source>Внимание!</source>
        <translation>Attention!</translation>
    </message>
</context>
<context>
    <name>ShellFileOps</name>
    <message>
        <source>Не удалось скопировать файл &quot;%1&quot; в &quot;%2&quot;: %3</source>
        <translation>Could not copy the file &quot;%1&quot; to &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>Файл &quot;%1&quot; уже существует. Заменить его?</source>
        <translation>The file &quot;%1&quot; already exists. Replace it?</translation>
    </message>
    <message>
        <source>Подтверждение замены файла</source>
        <translation>Confirm replacing a file</translation>
    </message>
    <message>
        <source>это не файл</source>
        <translation>it is not a file</translation>
    </message>
    <message>
        <source>под этим именем уже есть папка</source>
        <translation>a folder of that name is in the way</translation>
    </message>
    <message>
        <source>файл не может быть скопирован сам в себя</source>
        <translation>a file cannot be copied onto itself</translation>
    </message>
    <message>
        <source>Не удалось удалить файл &quot;%1&quot;: %2</source>
        <translation>Could not delete the file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Создать папку?</source>
        <translation>Create the folder?</translation>
    </message>
    <message>
        <source>Вопрос</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Не могу создать папку!</source>
        <translation>Cannot create the folder!</translation>
    </message>
    <message>
        <source>Ошибка!</source>
        <translation>Error!</translation>
    </message>
    <message>
        <source>не удалось записать тег: %1</source>
        <translation>the tag could not be written: %1</translation>
    </message>
    <message>
        <source>в кэше есть только часть этого файла</source>
        <translation>the cache holds only a part of this file</translation>
    </message>
    <message>
        <source>сжатое сервером содержимое не распаковывается</source>
        <translation>the content the server compressed does not decompress</translation>
    </message>
</context>
<context>
    <name>StandardCachePaths</name>
    <message numerus="yes">
        <source>Было добавлено %n стандартных путей</source>
        <translation>
            <numerusform>%n standard path was added</numerusform>
            <numerusform>%n standard paths were added</numerusform>
        </translation>
    </message>
    <message>
        <source>Уведомление</source>
        <translation>Notice</translation>
    </message>
</context>
<context>
    <name>StreamDeletion</name>
    <message numerus="yes">
        <source>Это видео или звук, соединённый из %n файлов кэша. Удалить их все?

%1</source>
        <translation>
            <numerusform>This video or sound was joined from %n cache file. Delete it?

%1</numerusform>
            <numerusform>This video or sound was joined from %n cache files. Delete them all?

%1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n из них нужны и другому видео или звуку в списке: они останутся.</source>
        <translation>
            <numerusform>%n of them is also part of another video or sound in the list: it stays.</numerusform>
            <numerusform>%n of them are also part of another video or sound in the list: they stay.</numerusform>
        </translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
</context>
<context>
    <name>StreamRows</name>
    <message numerus="yes">
        <source>и ещё %n файлов</source>
        <translation>
            <numerusform>and %n more file</numerusform>
            <numerusform>and %n more files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Соединён из %n частей:</source>
        <translation>
            <numerusform>Joined from %n piece:</numerusform>
            <numerusform>Joined from %n pieces:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Частей нет в кэше: %n</source>
        <translation>
            <numerusform>Pieces not in the cache: %n</numerusform>
            <numerusform>Pieces not in the cache: %n</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>THelpForm</name>
    <message>
        <source>Программа захв0чена знаменитостью!</source>
        <translation>The program is captur3d by a celebrity!</translation>
    </message>
    <message>
        <source>Сообщество</source>
        <translation>Community</translation>
    </message>
    <message>
        <source>Файл %1 не найден в папке %2</source>
        <translation>The file %1 was not found in the folder %2</translation>
    </message>
    <message>
        <source>Ошибка!</source>
        <translation>Error!</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Появилась знаменитость! 0__0

Я на измене, я на измене!!</source>
        <translation>A celebrity has appeared! 0__0

I&apos;m freaking out, I&apos;m freaking out!!</translation>
    </message>
    <message>
        <source>Rud народ!</source>
        <translation>Rud people!</translation>
    </message>
</context>
<context>
    <name>TSelectFolderDialog</name>
    <message>
        <source>Выберите папку:</source>
        <translation>Choose a folder:</translation>
    </message>
</context>
<context>
    <name>TypeAnalysis</name>
    <message>
        <source>

Не прочитано файлов: %1. Их тип не определён.</source>
        <translation>

Files not read: %1. Their type is unknown.</translation>
    </message>
    <message>
        <source>Анализ типа файлов: %1 из %2</source>
        <translation>Analysing the types: %1 of %2</translation>
    </message>
    <message>
        <source>частично</source>
        <translation>partial</translation>
    </message>
    <message>
        <source>частично, %1%</source>
        <translation>partial, %1%</translation>
    </message>
    <message>
        <source>зашифрованный поток: его части не соединить</source>
        <translation>encrypted stream: its pieces cannot be joined</translation>
    </message>
</context>
</TS>
