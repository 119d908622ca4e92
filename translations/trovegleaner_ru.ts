<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>CopyPage</name>
    <message numerus="yes">
        <source>Было скопировано %n файлов</source>
        <translation>
            <numerusform>Было скопировано %n файл</numerusform>
            <numerusform>Было скопировано %n файла</numerusform>
            <numerusform>Было скопировано %n файлов</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FileActions</name>
    <message numerus="yes">
        <source>Было удалено %n файлов</source>
        <translation>
            <numerusform>Было удалено %n файл</numerusform>
            <numerusform>Было удалено %n файла</numerusform>
            <numerusform>Было удалено %n файлов</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FolderScan</name>
    <message numerus="yes">
        <source>Подождите, выполняется поиск файлов. Найдено %n файлов</source>
        <translation>
            <numerusform>Подождите, выполняется поиск файлов. Найдено %n файл</numerusform>
            <numerusform>Подождите, выполняется поиск файлов. Найдено %n файла</numerusform>
            <numerusform>Подождите, выполняется поиск файлов. Найдено %n файлов</numerusform>
        </translation>
    </message>
    <message>
        <source>Не хватило памяти, чтобы соединить части потоков в папке %1. Её файлы кэша показаны по одному.</source>
        <translation>Не хватило памяти, чтобы соединить части потоков в папке %1. Её файлы кэша показаны по одному.</translation>
    </message>
</context>
<context>
    <name>ResultList</name>
    <message numerus="yes">
        <source>Выделено %1 из %n файлов</source>
        <translation>
            <numerusform>Выделено %1 из %n файла</numerusform>
            <numerusform>Выделено %1 из %n файлов</numerusform>
            <numerusform>Выделено %1 из %n файлов</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SearchPage</name>
    <message numerus="yes">
        <source>Всего было найдено %n файлов</source>
        <translation>
            <numerusform>Всего было найдено %n файл</numerusform>
            <numerusform>Всего было найдено %n файла</numerusform>
            <numerusform>Всего было найдено %n файлов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Поиск остановлен. Найдено %n файлов</source>
        <translation>
            <numerusform>Поиск остановлен. Найдено %n файл</numerusform>
            <numerusform>Поиск остановлен. Найдено %n файла</numerusform>
            <numerusform>Поиск остановлен. Найдено %n файлов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; не удалось прочитать папок: %n</source>
        <translation>
            <numerusform>; не удалось прочитать папок: %n</numerusform>
            <numerusform>; не удалось прочитать папок: %n</numerusform>
            <numerusform>; не удалось прочитать папок: %n</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StandardCachePaths</name>
    <message numerus="yes">
        <source>Было добавлено %n стандартных путей</source>
        <translation>
            <numerusform>Было добавлено %n стандартный путь</numerusform>
            <numerusform>Было добавлено %n стандартных пути</numerusform>
            <numerusform>Было добавлено %n стандартных путей</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StreamDeletion</name>
    <message numerus="yes">
        <source>Это видео или звук, соединённый из %n файлов кэша. Удалить их все?

%1</source>
        <translation>
            <numerusform>Это видео или звук, соединённый из %n файла кэша. Удалить их все?

%1</numerusform>
            <numerusform>Это видео или звук, соединённый из %n файлов кэша. Удалить их все?

%1</numerusform>
            <numerusform>Это видео или звук, соединённый из %n файлов кэша. Удалить их все?

%1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n из них нужны и другому видео или звуку в списке: они останутся.</source>
        <translation>
            <numerusform>%n из них нужен и другому видео или звуку в списке: он останется.</numerusform>
            <numerusform>%n из них нужны и другому видео или звуку в списке: они останутся.</numerusform>
            <numerusform>%n из них нужны и другому видео или звуку в списке: они останутся.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StreamRows</name>
    <message numerus="yes">
        <source>и ещё %n файлов</source>
        <translation>
            <numerusform>и ещё %n файл</numerusform>
            <numerusform>и ещё %n файла</numerusform>
            <numerusform>и ещё %n файлов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Соединён из %n частей:</source>
        <translation>
            <numerusform>Соединён из %n части:</numerusform>
            <numerusform>Соединён из %n частей:</numerusform>
            <numerusform>Соединён из %n частей:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Частей нет в кэше: %n</source>
        <translation>
            <numerusform>Частей нет в кэше: %n</numerusform>
            <numerusform>Частей нет в кэше: %n</numerusform>
            <numerusform>Частей нет в кэше: %n</numerusform>
        </translation>
    </message>
</context>
</TS>
