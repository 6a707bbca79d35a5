<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
<context>
    <name>hy3conv</name>
    <message>
        <source>line %1, column 2 (ticket number)</source>
        <translation>%1行目、2列目（整理券番号）</translation>
    </message>
    <message>
        <source>line %1, column %2 (cell %3)</source>
        <translation>%1行目、%2列目（セル%3）</translation>
    </message>
    <message>
        <source>stop %1 (%2), ticket number</source>
        <translation>%1番目の停留所（%2）、整理券番号</translation>
    </message>
    <message>
        <source>stop %1 (%2), cell %3</source>
        <translation>%1番目の停留所（%2）、セル%3</translation>
    </message>
    <message>
        <source>the cell is empty inside the fare triangle (ticket %1 is issued here); it reads as 0</source>
        <translation>運賃の三角形の内側のセルが空です（ここでは整理券%1を発行します）。0として読みます</translation>
    </message>
    <message>
        <source>the ticket number is missing; it reads as 0</source>
        <translation>整理券番号がありません。0として読みます</translation>
    </message>
    <message>
        <source>ticket number %1 after tickets have been issued</source>
        <translation>整理券の発行が始まった後に整理券番号%1があります</translation>
    </message>
    <message>
        <source>ticket number %1 is lower than ticket %2 of an earlier stop</source>
        <translation>整理券番号%1が、前の停留所の整理券%2より小さくなっています</translation>
    </message>
    <message>
        <source>%1 above the fare triangle: the stop issues ticket %2, so cell %3 should be 0</source>
        <translation>運賃の三角形の外側に%1があります。この停留所は整理券%2を発行するので、セル%3は0のはずです</translation>
    </message>
    <message>
        <source>%1 has more than 4 digits; the board shows only 4</source>
        <translation>%1は5桁以上です。運賃表示器は4桁しか表示しません</translation>
    </message>
    <message>
        <source>%1 is above 4999; doubled at the late-night fare it needs 5 digits and the board shows 4</source>
        <translation>%1は4999を超えています。深夜料金で2倍になると5桁になり、運賃表示器は4桁しか表示しません</translation>
    </message>
    <message>
        <source>fare %1 is lower than %2 at stop %3</source>
        <translation>運賃%1は、%3番目の停留所での%2より安くなっています</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>quoted field is not closed on this line</source>
        <translation>引用符で始まる欄がこの行の中で閉じていません</translation>
    </message>
    <message>
        <source>unexpected text after the closing quote</source>
        <translation>閉じる引用符の後に余分な文字があります</translation>
    </message>
    <message>
        <source>file starts with a UTF-8 byte-order mark: it is UTF-8 text, not code page 932</source>
        <translation>ファイルがUTF-8のバイト順マークで始まっています。コードページ932ではなくUTF-8のテキストです</translation>
    </message>
    <message>
        <source>not valid UTF-8 text (byte %1 of the line is 0x%2); for a code page 932 (Shift_JIS) file use --encoding cp932</source>
        <translation>正しいUTF-8のテキストではありません（行の%1バイト目が0x%2）。コードページ932（Shift_JIS）のファイルには --encoding cp932 を指定してください</translation>
    </message>
    <message>
        <source>not valid code page 932 text (character %1 of the line)</source>
        <translation>正しいコードページ932のテキストではありません（行の%1文字目）</translation>
    </message>
    <message>
        <source>the first row must be a header (stop name, ticket number, 1, 2, ...), but it looks like a stop</source>
        <translation>1行目は見出し（停留所名、整理券番号、1、2、…）でなければなりませんが、停留所の行のようです</translation>
    </message>
    <message>
        <source>more than %1 stops; a fare file holds at most %1</source>
        <translation>停留所が%1を超えています。運賃データに入るのは%1までです</translation>
    </message>
    <message>
        <source>too many columns: a row holds at most %1 (stop name, ticket number, cells 1 to %2)</source>
        <translation>列が多すぎます。1行に入るのは%1列（停留所名、整理券番号、セル1～%2）までです</translation>
    </message>
    <message>
        <source>stop name holds a carriage return (CR) inside the row</source>
        <translation>停留所名の中に復帰文字（CR）があります</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a whole number</source>
        <translation>「%1」は整数ではありません</translation>
    </message>
    <message>
        <source>%1 is outside -32768..32767</source>
        <translation>%1は-32768～32767の範囲外です</translation>
    </message>
    <message>
        <source>file is empty: a header row and one row per stop are needed</source>
        <translation>ファイルが空です。見出しの行と、停留所ごとに1行が必要です</translation>
    </message>
    <message>
        <source>no stop rows after the header row</source>
        <translation>見出しの行の後に停留所の行がありません</translation>
    </message>
    <message>
        <source>stop name holds a line break, which a CSV row cannot carry</source>
        <translation>停留所名に改行があります。CSVの行には入れられません</translation>
    </message>
    <message>
        <source>text cannot be written in code page 932</source>
        <translation>テキストをコードページ932で書けません</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>%1行目: %2</translation>
    </message>
    <message>
        <source>line %1, column %2: %3</source>
        <translation>%1行目、%2列目: %3</translation>
    </message>
    <message>
        <source>stop name</source>
        <translation>停留所名</translation>
    </message>
    <message>
        <source>ticket number</source>
        <translation>整理券番号</translation>
    </message>
    <message>
        <source>cell %1</source>
        <translation>セル%1</translation>
    </message>
    <message>
        <source>line %1, column %2 (%3): %4</source>
        <translation>%1行目、%2列目（%3）: %4</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>番号</translation>
    </message>
    <message>
        <source>name</source>
        <translation>停留所名</translation>
    </message>
    <message>
        <source>ticket</source>
        <translation>整理券</translation>
    </message>
    <message>
        <source>%1: line %2: not valid UTF-8 text (byte 0x%3)</source>
        <translation>%1: %2行目: 正しいUTF-8のテキストではありません（バイト0x%3）</translation>
    </message>
    <message>
        <source>%1: line %2: a quoted field is not closed</source>
        <translation>%1: %2行目: 引用符で始まる欄が閉じていません</translation>
    </message>
    <message>
        <source>%1: the file is empty; a header row is needed</source>
        <translation>%1: ファイルが空です。見出しの行が必要です</translation>
    </message>
    <message>
        <source>not a zip archive</source>
        <translation>zip書庫ではありません</translation>
    </message>
    <message>
        <source>the archive is damaged (inconsistent)</source>
        <translation>書庫が壊れています（内容が矛盾しています）</translation>
    </message>
    <message>
        <source>the archive is damaged (CRC error)</source>
        <translation>書庫が壊れています（CRCエラー）</translation>
    </message>
    <message>
        <source>the archive ends too early</source>
        <translation>書庫が途中で終わっています</translation>
    </message>
    <message>
        <source>compression method not supported</source>
        <translation>対応していない圧縮方式です</translation>
    </message>
    <message>
        <source>the archive is encrypted</source>
        <translation>書庫が暗号化されています</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>メモリーが足りません</translation>
    </message>
    <message>
        <source>cannot read the file</source>
        <translation>ファイルを読めません</translation>
    </message>
    <message>
        <source>libzip error %1</source>
        <translation>libzipのエラー%1</translation>
    </message>
    <message>
        <source>not a readable zip archive: %1</source>
        <translation>読めるzip書庫ではありません: %1</translation>
    </message>
    <message>
        <source>%1: no such folder or file</source>
        <translation>%1: そのフォルダーもファイルもありません</translation>
    </message>
    <message>
        <source>%1: not a feed folder nor a readable zip archive: %2</source>
        <translation>%1: フィードのフォルダーでも読めるzip書庫でもありません: %2</translation>
    </message>
    <message>
        <source>%1: the file is larger than %2 bytes</source>
        <translation>%1: ファイルが%2バイトより大きいです</translation>
    </message>
    <message>
        <source>%1: cannot read: %2</source>
        <translation>%1: 読めません: %2</translation>
    </message>
    <message>
        <source>%1 in the archive: cannot read: %2</source>
        <translation>書庫の中の%1: 読めません: %2</translation>
    </message>
    <message>
        <source>the feed has no %1</source>
        <translation>フィードに%1がありません</translation>
    </message>
    <message>
        <source>%1: the header has no column %2</source>
        <translation>%1: 見出しに%2の列がありません</translation>
    </message>
    <message>
        <source>%1: line %2</source>
        <translation>%1: %2行目</translation>
    </message>
    <message>
        <source>%1: stop_sequence &quot;%2&quot; is not a whole number</source>
        <translation>%1: stop_sequence「%2」は整数ではありません</translation>
    </message>
    <message>
        <source>stop_times.txt: line %1: trip %2 has stop_sequence %3 twice (also on line %4)</source>
        <translation>stop_times.txt: %1行目: 便%2にstop_sequence %3が2回あります（%4行目にも）</translation>
    </message>
    <message>
        <source>%1: fare_id &quot;%2&quot; is not in fare_attributes.txt</source>
        <translation>%1: fare_id「%2」がfare_attributes.txtにありません</translation>
    </message>
    <message>
        <source>%1: fare %2 is in %3; the board shows yen</source>
        <translation>%1: 運賃%2の通貨は%3です。運賃表示器は円で表示します</translation>
    </message>
    <message>
        <source>%1: price &quot;%2&quot; of fare %3 is not a whole number of yen</source>
        <translation>%1: 運賃%3の金額「%2」は円の整数ではありません</translation>
    </message>
    <message>
        <source>%1: price %2 of fare %3 is above 32767, the most a fare file holds</source>
        <translation>%1: 運賃%3の金額%2は、運賃データに入る最大の32767を超えています</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds a line break</source>
        <translation>「%1」に改行があります</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds &quot;%2&quot; (%3), which code page 932 cannot hold</source>
        <translation>「%1」に、コードページ932で書けない「%2」（%3）があります</translation>
    </message>
    <message>
        <source>trips.txt: no trip runs on route %1</source>
        <translation>trips.txt: 路線%1を走る便がありません</translation>
    </message>
    <message>
        <source>trips.txt: there is no trip %1</source>
        <translation>trips.txt: 便%1がありません</translation>
    </message>
    <message>
        <source>stop_times.txt: trip %1 has %2 stops; a route needs at least 2</source>
        <translation>stop_times.txt: 便%1の停留所は%2か所です。系統には2か所以上が必要です</translation>
    </message>
    <message>
        <source>trip %1 has %2 stops; a fare file holds at most %3</source>
        <translation type="vanished">便%1の停留所は%2か所です。運賃データに入るのは%3か所までです</translation>
    </message>
    <message>
        <source>stop_times.txt: line %1: stop %2 is not in stops.txt</source>
        <translation>stop_times.txt: %1行目: 停留所%2がstops.txtにありません</translation>
    </message>
    <message>
        <source>stops.txt: the name of stop %1 cannot be written on the board: %2</source>
        <translation>stops.txt: 停留所%1の名前を運賃表示器に書けません: %2</translation>
    </message>
    <message>
        <source>stops.txt: stop %1: %2</source>
        <translation>stops.txt: 停留所%1: %2</translation>
    </message>
    <message>
        <source>trip %1 needs %2 ticket numbers even with consecutive stops of equal fares merged; the board shows at most %3</source>
        <translation>便%1は、運賃の等しい連続した停留所をまとめても整理券番号が%2必要です。運賃表示器に出せるのは%3までです</translation>
    </message>
    <message>
        <source>trip %1 has %2 stops, and the board shows at most %3 ticket numbers; --merge-stops gives consecutive stops whose fares to every later stop are equal one ticket number</source>
        <translation>便%1の停留所は%2か所ですが、運賃表示器に出せる整理券番号は%3までです。--merge-stops を付けると、先のどの停留所までの運賃も等しい連続した停留所に同じ整理券番号を付けます</translation>
    </message>
    <message>
        <source>trips.txt: the headsign of trip %1 cannot be written: %2</source>
        <translation>trips.txt: 便%1の行き先を書けません: %2</translation>
    </message>
    <message>
        <source>the announcements cannot be written in code page 932</source>
        <translation type="vanished">放送データをコードページ932で書けません</translation>
    </message>
    <message>
        <source>yomi.csv: the existing reading list is neither UTF-8 nor code page 932 text</source>
        <translation>yomi.csv: 今ある読みの一覧がUTF-8でもコードページ932でもありません</translation>
    </message>
    <message>
        <source>name length</source>
        <translation>名前の長さ</translation>
    </message>
    <message>
        <source>ticket number and cells</source>
        <translation>整理券番号とセル</translation>
    </message>
    <message>
        <source>file ends inside the %1: %2 bytes needed, %3 left</source>
        <translation>%1の途中でファイルが終わっています。%2バイト必要ですが、残りは%3バイトです</translation>
    </message>
    <message>
        <source>file is too short to hold the stop count (%1 bytes)</source>
        <translation>ファイルが短すぎて停留所の数が入っていません（%1バイト）</translation>
    </message>
    <message>
        <source>stop count is negative (%1)</source>
        <translation>停留所の数が負です（%1）</translation>
    </message>
    <message>
        <source>file holds %1 stops; at most %2 can be used</source>
        <translation>ファイルの停留所は%1か所です。使えるのは%2か所までです</translation>
    </message>
    <message>
        <source>%1 stops; a fare file holds at most %2</source>
        <translation>停留所が%1か所あります。運賃データに入るのは%2か所までです</translation>
    </message>
    <message>
        <source>stop name is not valid code page 932 text</source>
        <translation>停留所名が正しいコードページ932のテキストではありません</translation>
    </message>
    <message>
        <source>record %1 (byte %2)</source>
        <translation>%1番目の停留所（%2バイト目）</translation>
    </message>
    <message>
        <source>record %1</source>
        <translation>%1番目の停留所</translation>
    </message>
    <message>
        <source>byte %1</source>
        <translation>%1バイト目</translation>
    </message>
    <message>
        <source>Usage: hy3conv to-hy3 [-e ENC] [--strict] INPUT.csv OUTPUT.hy3
  or:  hy3conv to-csv [-e ENC] [--bom] [--full] INPUT.hy3 OUTPUT.csv
  or:  hy3conv show [--cells=A-B] INPUT.hy3
  or:  hy3conv check [-e ENC] [--strict] FILE
  or:  hy3conv gtfs-list FEED [--route ROUTE_ID]
  or:  hy3conv from-gtfs FEED --trip TRIP_ID --route-number N [--out DIR]
                         [--merge-stops] [--own-stop-dark] [--template FILE]
                         [--timetable] [--strict] [--verbose]
  or:  hy3conv from-gtfs FEED --route ROUTE_ID --route-number-from N [...]
  or:  hy3conv from-gtfs FEED --all-routes --route-number-from N [...]
Convert bus fare data between CSV tables and .hy3 fare files.

Commands:
  to-hy3     make a fare file from a CSV table
  to-csv     write a fare file as a CSV table
  show       print a fare file as a table (a 0 cell shows as &apos;.&apos;)
  check      check the fares of a .hy3 file or a CSV table, or a timetable
             (Ndia.csv) against the fare file N.hy3 beside it
  gtfs-list  list the routes of a GTFS-JP feed with their stops and trips, or the
             trips of one route
  from-gtfs  make N.hy3, Ntp.csv, Ndia.csv and yomi.csv from one trip of a feed, or
             from every stop pattern of a route (N, N+1, ...)

The CSV table has a header row, then one row per stop: stop name, ticket number,
cells 1 to 150 (missing trailing cells and empty cells are 0). At most 301 stops.
A FEED is a GTFS folder or a .zip of one.

Options:
  -e, --encoding=ENC  text encoding of the CSV table: utf-8 (the default; a
                      byte-order mark is accepted) or cp932 (Shift_JIS)
      --bom           to-csv: start UTF-8 output with a byte-order mark
      --full          to-csv: write all 150 cells of every row
      --cells=A-B     show: print cells A to B (1..150); by default the cells
                      that are not 0 at some stop
      --strict        to-hy3, check, from-gtfs: treat warnings about the fares
                      (and from-gtfs: fares chosen among several) as errors
      --route=ID      gtfs-list: list the trips of this route by departure time;
                      from-gtfs: import every stop pattern of this route,
                      ordered by first departure
      --trip=ID       from-gtfs: the trip whose stops make the route
      --route-number=N  from-gtfs: the route number the files are named after
      --all-routes    from-gtfs: import every stop pattern of every route of the
                      feed, and list the route numbers in routes.csv
      --route-number-from=N  from-gtfs --route or --all-routes: the route
                      number of the first pattern; the next ones get N+1, N+2, ...
      --out=DIR       from-gtfs: the folder to write to (the current folder);
                      made with its parents when it does not exist
      --own-stop-dark from-gtfs: leave a stop&apos;s own cell 0 where the feed has
                      no fare from a stop to itself (by default it shows the
                      fare to the next stop)
      --template=FILE from-gtfs: the announcement template (by default the one
                      installed as gtfs-announcements.txt; see docs/gtfs.md)
      --verbose       from-gtfs: list each cell whose fare was chosen among
                      several (loop lines)
      --merge-stops   from-gtfs: give consecutive stops whose fares to every
                      later stop are equal one ticket number (for trips of
                      more than 80 stops)
      --timetable     from-gtfs: the timetable Ndia.csv holds every trip of the
                      route that calls at the trip&apos;s stops in the same order,
                      not only the trip
  -h, --help          print this help and exit
      --version       print the version and exit

A file name of - means standard input or standard output.
Nothing is written when the input has an error. A feed of any size is read as
a stream; its limits are in docs/limits.md.

Exit status: 0 success, 1 bad input or a file that cannot be read or written,
2 wrong usage.
</source>
        <translation>使い方: hy3conv to-hy3 [-e 文字コード] [--strict] 入力.csv 出力.hy3
  または: hy3conv to-csv [-e 文字コード] [--bom] [--full] 入力.hy3 出力.csv
  または: hy3conv show [--cells=A-B] 入力.hy3
  または: hy3conv check [-e 文字コード] [--strict] ファイル
  または: hy3conv gtfs-list フィード [--route 路線ID]
  または: hy3conv from-gtfs フィード --trip 便ID --route-number 系統番号 [--out フォルダー]
                             [--merge-stops] [--own-stop-dark] [--template ファイル]
                             [--timetable] [--strict] [--verbose]
  または: hy3conv from-gtfs フィード --route 路線ID --route-number-from 系統番号 [...]
  または: hy3conv from-gtfs フィード --all-routes --route-number-from 系統番号 [...]
バスの運賃データを、CSVの表と運賃データ（.hy3）の間で変換します。

コマンド:
  to-hy3     CSVの表から運賃データを作る
  to-csv     運賃データをCSVの表に書き出す
  show       運賃データを表にして表示する（0のセルは「.」）
  check      .hy3 ファイルかCSVの表の運賃を検査する。時刻表（Ndia.csv）は
             同じフォルダーの運賃ファイル N.hy3 と照らし合わせて検査する
  gtfs-list  GTFS-JPフィードの路線を停留所の数・便数とともに、または1つの
             路線の便を一覧にする
  from-gtfs  フィードの1つの便から、または1つの路線の停留所の並びごとに
             （N、N+1、…）N.hy3、Ntp.csv、Ndia.csv、yomi.csv を作る

CSVの表は見出しの行の後に、停留所ごとに1行: 停留所名、整理券番号、
セル1～150（後ろの足りないセルと空のセルは0）。停留所は301か所まで。
フィードはGTFSのフォルダーか、それを固めた .zip ファイルです。

オプション:
  -e, --encoding=文字コード  CSVの表の文字コード: utf-8（既定。バイト順マーク
                      があってもよい）か cp932（Shift_JIS）
      --bom           to-csv: UTF-8の出力の先頭にバイト順マークを付ける
      --full          to-csv: どの行にも150セルすべてを書く
      --cells=A-B     show: セルAからBまで（1～150）を表示する。既定では
                      どこかの停留所で0でないセル
      --strict        to-hy3、check、from-gtfs: 運賃についての警告（と
                      from-gtfs: いくつかの中から選んだ運賃）をエラーとして扱う
      --route=ID      gtfs-list: この路線の便を発車時刻の順に一覧にする。
                      from-gtfs: この路線の停留所の並びをすべて、最初の
                      発車時刻の順に取り込む
      --trip=ID       from-gtfs: 系統にする便
      --route-number=N  from-gtfs: ファイル名にする系統番号
      --all-routes    from-gtfs: フィードのすべての路線の停留所の並びを
                      すべて取り込み、系統番号の一覧を routes.csv に書く
      --route-number-from=N  from-gtfs --route、--all-routes: 最初の並びの
                      系統番号。次からは N+1、N+2、…
      --out=フォルダー  from-gtfs: 書き出すフォルダー（既定は今のフォルダー）。
                      ないときは親のフォルダーごと作る
      --own-stop-dark from-gtfs: 停留所から同じ停留所への運賃がフィードにない
                      とき、その停留所自身のセルを0のままにする（既定では
                      次の停留所までの運賃を出す）
      --template=ファイル  from-gtfs: 放送のひな形（既定は
                      gtfs-announcements.txt として入るもの。docs/gtfs.md 参照）
      --verbose       from-gtfs: いくつかの運賃から選んだセル（循環線）を
                      一つずつ示す
      --merge-stops   from-gtfs: 先のどの停留所までの運賃も等しい連続した
                      停留所に同じ整理券番号を付ける（停留所が80か所を
                      超える便のため）
      --timetable     from-gtfs: 時刻表 Ndia.csv に、その便だけでなく、同じ
                      停留所に同じ順で停まる路線のすべての便を入れる
  -h, --help          この説明を表示して終わる
      --version       版を表示して終わる

ファイル名の - は標準入力か標準出力です。
入力に誤りがあるときは何も書きません。フィードはどの大きさでも少しずつ
読みます。その限度は docs/limits.md にあります。

終了状態: 0 成功、1 入力の誤りかファイルを読み書きできない、
2 使い方の誤り。
</translation>
    </message>
    <message>
        <source>Try &apos;%1 --help&apos; for more information.</source>
        <translation>詳しくは &apos;%1 --help&apos; を実行してください。</translation>
    </message>
    <message>
        <source>(standard input)</source>
        <translation>（標準入力）</translation>
    </message>
    <message>
        <source>(standard output)</source>
        <translation>（標準出力）</translation>
    </message>
    <message>
        <source>cannot read: %1</source>
        <translation>読めません: %1</translation>
    </message>
    <message>
        <source>file is larger than %1 bytes; this is not fare data</source>
        <translation>ファイルが%1バイトより大きいです。運賃データではありません</translation>
    </message>
    <message>
        <source>cannot write to standard output</source>
        <translation>標準出力に書けません</translation>
    </message>
    <message>
        <source>cannot write: %1</source>
        <translation>書けません: %1</translation>
    </message>
    <message>
        <source>missing command</source>
        <translation>コマンドがありません</translation>
    </message>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>&apos;%1&apos; というオプションはありません</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>&apos;%1&apos; というコマンドはありません</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; does not apply to &apos;%2&apos;</source>
        <translation>オプション &apos;%1&apos; は &apos;%2&apos; には使えません</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; takes no value</source>
        <translation>オプション &apos;%1&apos; には値を付けません</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>オプション &apos;%1&apos; には値が必要です</translation>
    </message>
    <message>
        <source>unknown encoding &apos;%1&apos; (use utf-8 or cp932)</source>
        <translation>&apos;%1&apos; という文字コードはありません（utf-8 か cp932 を指定してください）</translation>
    </message>
    <message>
        <source>invalid cell range &apos;%1&apos; (use A-B within 1..%2)</source>
        <translation>セルの範囲 &apos;%1&apos; が正しくありません（1～%2の中で A-B の形に指定してください）</translation>
    </message>
    <message>
        <source>invalid route number &apos;%1&apos; (use 1 to 5 digits)</source>
        <translation>系統番号 &apos;%1&apos; が正しくありません（1～5桁の数字で指定してください）</translation>
    </message>
    <message>
        <source>missing feed (a GTFS folder or .zip file)</source>
        <translation>フィード（GTFSのフォルダーか .zip ファイル）がありません</translation>
    </message>
    <message>
        <source>missing input file</source>
        <translation>入力ファイルがありません</translation>
    </message>
    <message>
        <source>missing output file</source>
        <translation>出力ファイルがありません</translation>
    </message>
    <message>
        <source>too many arguments: &apos;%1&apos;</source>
        <translation>引数が多すぎます: &apos;%1&apos;</translation>
    </message>
    <message>
        <source>option &apos;--bom&apos; needs UTF-8 output</source>
        <translation>オプション &apos;--bom&apos; はUTF-8で出力するときだけ使えます</translation>
    </message>
    <message>
        <source>from-gtfs needs --trip (see &apos;hy3conv gtfs-list&apos;)</source>
        <translation type="vanished">from-gtfs には --trip が必要です（&apos;hy3conv gtfs-list&apos; で調べられます）</translation>
    </message>
    <message>
        <source>from-gtfs needs --route-number</source>
        <translation>from-gtfs には --route-number が必要です</translation>
    </message>
    <message>
        <source>a feed cannot be read from standard input</source>
        <translation>フィードは標準入力から読めません</translation>
    </message>
    <message>
        <source>%1: warning: %2</source>
        <translation>%1: 警告: %2</translation>
    </message>
    <message>
        <source>%1: note: %2</source>
        <translation>%1: 情報: %2</translation>
    </message>
    <message>
        <source>%1: ... and %2 more of the same kind</source>
        <translation>%1: …ほかに同じ種類が%2件あります</translation>
    </message>
    <message>
        <source>%1 warnings about the fares, and --strict is given; nothing is written</source>
        <translation>運賃についての警告が%1件あり、--strict が指定されているので、何も書きません</translation>
    </message>
    <message>
        <source>%1: warning: %2 bytes after the last record are ignored</source>
        <translation>%1: 警告: 最後の停留所の後の%2バイトは無視します</translation>
    </message>
    <message>
        <source>%1: %2 stops</source>
        <translation>%1: 停留所%2か所</translation>
    </message>
    <message>
        <source>%1: %2 stops, %3 warnings</source>
        <translation>%1: 停留所%2か所、警告%3件</translation>
    </message>
    <message>
        <source>%1: %2 stops, no warnings</source>
        <translation>%1: 停留所%2か所、警告なし</translation>
    </message>
    <message>
        <source>route_id	short name	long name</source>
        <translation type="vanished">route_id	略称	正式名称</translation>
    </message>
    <message>
        <source>trip_id	headsign	first stop	last stop	stops	departs</source>
        <translation>trip_id	行き先	始発	終点	停留所数	発車時刻</translation>
    </message>
    <message>
        <source>trip %1 of route %2 (for %3): %4, %5, %6</source>
        <translation type="vanished">路線%2の便%1（%3行き）: %4、%5、%6</translation>
    </message>
    <message>
        <source>stops: %1 (ticket numbers 1 to %2)</source>
        <translation>停留所: %1か所（整理券番号1～%2）</translation>
    </message>
    <message>
        <source>cells filled: %1 of %2</source>
        <translation>運賃の入ったセル: %2のうち%1</translation>
    </message>
    <message>
        <source>stop pairs without a fare: %1</source>
        <translation>運賃のない停留所の組: %1</translation>
    </message>
    <message>
        <source>  from stop %1 (%2) to stop %3 (%4)</source>
        <translation>  %1番目（%2）から%3番目（%4）まで</translation>
    </message>
    <message>
        <source>  ... and %1 more</source>
        <translation>  …ほかに%1組</translation>
    </message>
    <message>
        <source>stops without a fare to themselves (their own ticket stays dark): %1</source>
        <translation>自分自身までの運賃がない停留所（その停留所の整理券は消灯）: %1</translation>
    </message>
    <message>
        <source>fare rules with contains_id (ignored): %1</source>
        <translation>contains_id のある運賃規則（使いません）: %1</translation>
    </message>
    <message>
        <source>readings: %1 added to yomi.csv, %2 already there kept, %3 names without a reading</source>
        <translation>読み: yomi.csvに%1件追加、もとからある%2件はそのまま、読みのない名前%3件</translation>
    </message>
    <message>
        <source>stop name &quot;%1&quot; holds &quot;%2&quot; (%3), which code page 932 cannot hold</source>
        <translation>停留所名「%1」に、コードページ932で書けない「%2」（%3）があります</translation>
    </message>
    <message>
        <source>stop name is %1 bytes long; at most %2 fit</source>
        <translation>停留所名が%1バイトあります。入るのは%2バイトまでです</translation>
    </message>
    <message>
        <source>input or output error</source>
        <translation>入出力エラー</translation>
    </message>
    <message>
        <source>the folder does not exist</source>
        <translation>フォルダーがありません</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>フォルダーです</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>ファイルがありません</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>権限がありません</translation>
    </message>
    <message>
        <source>%1: line %2: the row is longer than %3 bytes</source>
        <translation>%1: %2行目: 行が%3バイトを超えています</translation>
    </message>
    <message>
        <source>%1: line %2: the row has more than %3 fields</source>
        <translation>%1: %2行目: 行の欄が%3を超えています</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation type="vanished">通常のファイルではありません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds the control character %2</source>
        <translation>「%1」に制御文字%2があります</translation>
    </message>
    <message>
        <source>%1: route %2 has more than %3 trips</source>
        <translation>%1: 路線%2の便が%3を超えています</translation>
    </message>
    <message>
        <source>%1: trip %2 has more than %3 stops; a fare file holds at most %3</source>
        <translation>%1: 便%2の停留所が%3か所を超えています。運賃データに入るのは%3か所までです</translation>
    </message>
    <message>
        <source>%1: the trips asked for have more than %2 stop times</source>
        <translation>%1: 求めた便の通過時刻が%2を超えています</translation>
    </message>
    <message>
        <source>stops.txt: line %1: stop %2 is listed again (first on line %3); line %1 is used</source>
        <translation>stops.txt: %1行目: 停留所%2がもう一度あります（最初は%3行目）。%1行目を使います</translation>
    </message>
    <message>
        <source>%1: more than %2 fares for one route from zone &quot;%3&quot; to zone &quot;%4&quot;</source>
        <translation>%1: 1つの路線でゾーン「%3」からゾーン「%4」までの運賃が%2を超えています</translation>
    </message>
    <message>
        <source>%1: more than %2 fare rules apply to route %3</source>
        <translation>%1: 路線%3にかかる運賃規則が%2を超えています</translation>
    </message>
    <message>
        <source>%1: line %2: %3</source>
        <translation>%1: %2行目: %3</translation>
    </message>
    <message>
        <source>not valid UTF-8 text</source>
        <translation>正しいUTF-8のテキストではありません</translation>
    </message>
    <message>
        <source>unknown section [%1] (use [start], [stop], [last] or [end])</source>
        <translation>[%1]という部分はありません（[start]、[stop]、[last]、[end]のどれか）</translation>
    </message>
    <message>
        <source>a line before the first section</source>
        <translation>最初の部分の名前より前に行があります</translation>
    </message>
    <message>
        <source>not a line of text, step flag and sound flag</source>
        <translation>テキスト、送りフラグ、サウンドフラグの行ではありません</translation>
    </message>
    <message>
        <source>the step and sound flags must be whole numbers</source>
        <translation>送りフラグとサウンドフラグは整数でなければなりません</translation>
    </message>
    <message>
        <source>unknown placeholder {%1} (known: {%2})</source>
        <translation>{%1}という差し込みはありません（使えるのは {%2}）</translation>
    </message>
    <message>
        <source>step flag 1 in [%1]; only [stop] and [last] step the board</source>
        <translation>[%1]に送りフラグ1があります。表示器を送るのは[stop]と[last]だけです</translation>
    </message>
    <message>
        <source>a second line with step flag 1 in [%1]; one steps the board to the stop</source>
        <translation>[%1]に送りフラグ1の行が2つあります。停留所へ送るのは1行です</translation>
    </message>
    <message>
        <source>%1: [%2] needs one line with step flag 1, which steps the board to the stop</source>
        <translation>%1: [%2]には、表示器をその停留所へ送る送りフラグ1の行が1つ要ります</translation>
    </message>
    <message>
        <source>routes.txt: the name of route %1 cannot be written: %2</source>
        <translation>routes.txt: 路線%1の名前を書けません: %2</translation>
    </message>
    <message>
        <source>%1 uses {fare_base}, and trip %2 has no fare</source>
        <translation>%1は{fare_base}を使っていますが、便%2には運賃がありません</translation>
    </message>
    <message>
        <source>%1: the announcements hold &quot;%2&quot; (%3), which code page 932 cannot hold</source>
        <translation>%1: 放送の文に、コードページ932で書けない「%2」（%3）があります</translation>
    </message>
    <message>
        <source>%1: the feed has more than %2 routes</source>
        <translation>%1: フィードの路線が%2を超えています</translation>
    </message>
    <message>
        <source>own-stop fares: %1 stops without a fare to themselves show the fare to the next stop (--own-stop-dark leaves them 0)</source>
        <translation>自分の停留所の運賃: 自分自身までの運賃がない%1か所の停留所は、次の停留所までの運賃を出します（--own-stop-dark で0のまま）</translation>
    </message>
    <message>
        <source>cells with more than one fare in the feed (loop line), chosen by their neighbours: %1</source>
        <translation>フィードに運賃が2つ以上あり（循環線）、隣のセルから選んだセル: %1</translation>
    </message>
    <message>
        <source>  from stop %1 (%2) to stop %3 (%4): %5 of %6</source>
        <translation>  停留所%1（%2）から停留所%3（%4）まで: %6 のうち %5</translation>
    </message>
    <message>
        <source>  from stop %1 (%2) to stop %3 (%4): %5 of %6 (none agrees with its neighbours; the lowest)</source>
        <translation>  停留所%1（%2）から停留所%3（%4）まで: %6 のうち %5（隣と合うものがなく、いちばん安いもの）</translation>
    </message>
    <message>
        <source>file is larger than %1 bytes; this is not a template</source>
        <translation>ファイルが%1バイトを超えています。ひな形ではありません</translation>
    </message>
    <message>
        <source>the template is empty</source>
        <translation>ひな形が空です</translation>
    </message>
    <message>
        <source>route %1 has %2 stop patterns, and route numbers from %3 run past 99999</source>
        <translation>路線%1には停留所の並びが%2通りあり、系統番号%3からでは99999を超えます</translation>
    </message>
    <message>
        <source>%1 cells have more than one fare in the feed, and --strict is given; nothing is written</source>
        <translation>%1個のセルにフィードの運賃が2つ以上あり、--strict が付いているので何も書きません</translation>
    </message>
    <message>
        <source>cannot make the folder</source>
        <translation>フォルダーを作れません</translation>
    </message>
    <message>
        <source>trip %1 of route %2, for %3: %4, %5, %6</source>
        <translation>路線%2の便%1（%3行き）: %4、%5、%6</translation>
    </message>
    <message>
        <source>route %1: %2 stop patterns</source>
        <translation>路線%1: 停留所の並び%2通り</translation>
    </message>
    <message>
        <source>%1: pattern %2, %3 stops, %4 to %5, %6 trips from %7 (first trip %8): %9, %10</source>
        <translation>%1: 並び%2、停留所%3か所、%4から%5まで、%7から%6便（最初の便%8）: %9、%10</translation>
    </message>
    <message>
        <source>route number %1:</source>
        <translation>系統番号%1:</translation>
    </message>
    <message>
        <source>from-gtfs takes --trip or --route, not both</source>
        <translation>from-gtfs には --trip か --route のどちらか一方を付けます</translation>
    </message>
    <message>
        <source>from-gtfs --route numbers its routes from --route-number-from, not --route-number</source>
        <translation>from-gtfs --route の系統番号は --route-number ではなく --route-number-from で付けます</translation>
    </message>
    <message>
        <source>from-gtfs --route needs --route-number-from</source>
        <translation>from-gtfs --route には --route-number-from が要ります</translation>
    </message>
    <message>
        <source>from-gtfs needs --trip or --route (see &apos;hy3conv gtfs-list&apos;)</source>
        <translation>from-gtfs には --trip か --route が要ります（「hy3conv gtfs-list」を参照）</translation>
    </message>
    <message>
        <source>--route-number-from goes with --route</source>
        <translation>--route-number-from は --route と一緒に使います</translation>
    </message>
    <message>
        <source>%1: what the import keeps of the feed passes %2 MB</source>
        <translation>%1: 取り込みでフィードから残す量が%2 MBを超えます</translation>
    </message>
    <message>
        <source>stop_times.txt: trip %1 has %2 stops and is left out</source>
        <translation>stop_times.txt: 便%1の停留所は%2か所なので、取り込みません</translation>
    </message>
    <message>
        <source>stop_times.txt: no trip of route %1 calls at two stops or more</source>
        <translation>stop_times.txt: 路線%1には、2か所以上の停留所に停まる便がありません</translation>
    </message>
    <message>
        <source>file is larger than %1 bytes; this is not a reading list</source>
        <translation type="vanished">ファイルが%1バイトを超えています。読みの一覧ではありません</translation>
    </message>
    <message>
        <source>not a regular file (a pipe, a device or a socket)</source>
        <translation>通常のファイルではありません（パイプ、デバイスまたはソケット）</translation>
    </message>
    <message>
        <source>not a regular file (a pipe, a device, a socket or a folder); nothing is written</source>
        <translation>通常のファイルではありません（パイプ、デバイス、ソケットまたはフォルダー）。何も書き込みません</translation>
    </message>
    <message>
        <source>stop %1 is %2 in the timetable but %3 in the fare file</source>
        <translation>停留所%1は時刻表では%2、運賃ファイルでは%3です</translation>
    </message>
    <message>
        <source>no fare file %1 beside it; the stops are not compared</source>
        <translation>同じフォルダーに運賃ファイル %1 がないため、停留所を照らし合わせていません</translation>
    </message>
    <message>
        <source>%1: %2 stops, %3 trips, no warnings</source>
        <translation>%1: 停留所%2か所、%3便、警告なし</translation>
    </message>
    <message>
        <source>%1: %2 stops, %3 trips, %4 warnings</source>
        <translation>%1: 停留所%2か所、%3便、警告%4件</translation>
    </message>
    <message>
        <source>timetable: not written, no trip&apos;s times can be used</source>
        <translation>時刻表: 使える時刻の便がないので書き出していません</translation>
    </message>
    <message>
        <source>timetable: %1, %2 trips</source>
        <translation>時刻表: %1、%2便</translation>
    </message>
    <message>
        <source>  left out: %1</source>
        <translation>  除外: %1</translation>
    </message>
    <message>
        <source>trip %1 has no time at its first or last stop</source>
        <translation>便%1は始発か終点の時刻がありません</translation>
    </message>
    <message>
        <source>trip %1: stop %2: the time goes back</source>
        <translation>便%1: 停留所%2: 時刻が前の停留所より前です</translation>
    </message>
    <message>
        <source>from-gtfs --all-routes takes neither --trip nor --route</source>
        <translation>from-gtfs --all-routes には --trip も --route も付けません</translation>
    </message>
    <message>
        <source>from-gtfs --all-routes numbers its routes from --route-number-from</source>
        <translation>from-gtfs --all-routes の系統番号は --route-number-from で付けます</translation>
    </message>
    <message>
        <source>  service %1</source>
        <translation>  運行日 %1</translation>
    </message>
    <message>
        <source>route_id	short name	long name	stops	trips</source>
        <translation>route_id	略称	正式名称	停留所数	便数</translation>
    </message>
    <message>
        <source>cells filled: %1 of %2; the terminus&apos;s own cell stays empty</source>
        <translation>運賃の入ったセル: %2のうち%1（終点自身のセルは空のまま）</translation>
    </message>
    <message>
        <source>(every route)</source>
        <translation>（すべての路線）</translation>
    </message>
    <message>
        <source>feed: %1 routes, %2 stop patterns</source>
        <translation>フィード: %1路線、停留所の並び%2通り</translation>
    </message>
    <message>
        <source>route %1:</source>
        <translation>路線%1:</translation>
    </message>
    <message>
        <source>readings to check: not checked, no MeCab dictionary</source>
        <translation>確かめたい読み: MeCabの辞書がないので調べていません</translation>
    </message>
    <message>
        <source>readings to check (the program reads these otherwise without yomi.csv): %1</source>
        <translation>確かめたい読み（yomi.csvがなければ別の読みになるもの）: %1</translation>
    </message>
    <message>
        <source>route list: %1, %2 route numbers</source>
        <translation>系統一覧: %1、系統番号%2件</translation>
    </message>
    <message>
        <source>service %1 runs on no day: no weekday and no date added</source>
        <translation>運行日%1は一日も走りません（曜日も追加の日付もありません）</translation>
    </message>
    <message>
        <source>service %1 runs on no day of its period</source>
        <translation>運行日%1は期間の中で一日も走りません</translation>
    </message>
    <message>
        <source>%1 to %2, %3</source>
        <translation>%1～%2、%3</translation>
    </message>
    <message>
        <source>no weekday</source>
        <translation>曜日なし</translation>
    </message>
    <message>
        <source>dates only</source>
        <translation>日付のみ</translation>
    </message>
    <message>
        <source>, %1 dates added, %2 cancelled; %3 trips</source>
        <translation>、追加%1日、運休%2日、%3便</translation>
    </message>
    <message>
        <source>%1: the feed&apos;s reading %2, the program&apos;s %3</source>
        <translation>%1: フィードの読み %2、プログラムの読み %3</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>（なし）</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; is not a date (YYYYMMDD)</source>
        <translation>%1: 「%2」は日付（YYYYMMDD）ではありません</translation>
    </message>
    <message>
        <source>%1: exception_type &quot;%2&quot; is neither 1 nor 2</source>
        <translation>%1: exception_type「%2」は1でも2でもありません</translation>
    </message>
    <message>
        <source>%1: the services asked for have more than %2 dates</source>
        <translation>%1: 求めた運行日の日付が%2を超えています</translation>
    </message>
    <message>
        <source>%1: the feed has more than %2 trips</source>
        <translation>%1: フィードの便が%2を超えています</translation>
    </message>
    <message>
        <source>%1: stop_sequence %2 is larger than %3</source>
        <translation>%1: stop_sequence %2 は%3より大きいです</translation>
    </message>
    <message>
        <source>trips.txt: the feed has no trip</source>
        <translation>trips.txt: フィードに便がありません</translation>
    </message>
    <message>
        <source>stop_times.txt: no trip of the feed calls at two stops or more</source>
        <translation>stop_times.txt: フィードには、2か所以上の停留所に停まる便がありません</translation>
    </message>
    <message>
        <source>%1: line %2: the announcements pass %3 bytes, the most the program reads of an announcement file</source>
        <translation>%1: %2行目: 放送データが、プログラムが読む最大の%3バイトを超えます</translation>
    </message>
    <message>
        <source>trip %1: service %2 is in neither calendar.txt nor calendar_dates.txt</source>
        <translation>便%1: 運行日%2は calendar.txt にも calendar_dates.txt にもありません</translation>
    </message>
    <message>
        <source>%1 trips past the %2 a timetable of %3 stops holds</source>
        <translation>停留所%3か所の時刻表に入る%2便を超える%1便</translation>
    </message>
</context>
</TS>
