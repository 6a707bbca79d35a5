<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>tickettool</name>
    <message>
        <source>Usage: tickettool check FILE.4SP
  or:  tickettool render FILE.4SP OUT.png [OPTION]...
Check a ticket plug-in, or draw its ticket as the console's preview does.

Commands:
  check    print every fault with its line (exit status 1 if there is one);
           for a valid plug-in print its size, items, companies and bar codes
  render   draw the ticket into a PNG picture of the plug-in's size

Options of render:
      --stop NAME        the stop name (default: a sample name)
      --date DATE        the date as the console passes it: yyyy/mm/dd (a fixed
                         date) or mm-dd-yyyy (the system date); default: today,
                         mm-dd-yyyy
      --time hh:mm:ss    the time (default: now)
      --route N          the route number, 0 to 99999 (default: 1)
      --ticket N         the ticket number, 0 to 32767 (default: 1)
      --index N          the stop's position on the route, 1 to 32767 (default: 1)
      --company K        the K-th name of [companies], 0 for none (default: 0)
  -h, --help             print this help and exit
      --version          print the version and exit

Exit status: 0 success, 1 a fault in the plug-in or a file that cannot be read
or written, 2 wrong usage.
</source>
        <translation>使い方: tickettool check FILE.4SP
  または: tickettool render FILE.4SP OUT.png [オプション]...
整理券プラグインを調べるか、集中操作盤のプレビューと同じに整理券を描きます。

コマンド:
  check    誤りをすべて行番号付きで表示します（誤りがあれば終了コード 1）。
           正しいプラグインなら、大きさ・描画項目・社名・バーコードを表示します
  render   整理券をプラグインの大きさの PNG 画像に描きます

render のオプション:
      --stop NAME        停留所名（既定: 停留所）
      --date DATE        集中操作盤が渡す形の日付: yyyy/mm/dd（固定の日付）または
                         mm-dd-yyyy（システムの日付）。既定: 今日、mm-dd-yyyy
      --time hh:mm:ss    時刻（既定: 現在の時刻）
      --route N          系統番号、0 ～ 99999（既定: 1）
      --ticket N         整理券番号、0 ～ 32767（既定: 1）
      --index N          路線上の停留所の順番、1 ～ 32767（既定: 1）
      --company K        [companies] の K 番目の社名、0 で選ばない（既定: 0）
  -h, --help             この説明を表示して終わります
      --version          版を表示して終わります

終了コード: 0 成功、1 プラグインの誤りまたはファイルの読み書きの失敗、
2 使い方の誤り。
</translation>
    </message>
    <message>
        <source>Try '%1 --help' for more information.
</source>
        <translation>詳しくは '%1 --help' を実行してください。
</translation>
    </message>
    <message>
        <source>missing command</source>
        <translation>コマンドがありません</translation>
    </message>
    <message>
        <source>unknown command '%1'</source>
        <translation>コマンド '%1' はありません</translation>
    </message>
    <message>
        <source>unknown option '%1'</source>
        <translation>オプション '%1' はありません</translation>
    </message>
    <message>
        <source>option '%1' needs a value</source>
        <translation>オプション '%1' には値が必要です</translation>
    </message>
    <message>
        <source>invalid value '%1' for %2</source>
        <translation>%2 の値 '%1' は正しくありません</translation>
    </message>
    <message>
        <source>missing file name</source>
        <translation>ファイル名がありません</translation>
    </message>
    <message>
        <source>too many file names</source>
        <translation>ファイル名が多すぎます</translation>
    </message>
    <message>
        <source>%1: a valid plug-in
</source>
        <translation>%1: 正しいプラグインです
</translation>
    </message>
    <message>
        <source>  size: %1 x %2 pixels
</source>
        <translation>  大きさ: %1 × %2 ピクセル
</translation>
    </message>
    <message>
        <source>  items: %1 (text %2, line %3, rect %4, ellipse %5, image %6, bar code %7)
</source>
        <translation>  描画項目: %1（文字 %2、線 %3、四角 %4、円 %5、画像 %6、バーコード %7）
</translation>
    </message>
    <message>
        <source>  companies: %1
</source>
        <translation>  社名: %1
</translation>
    </message>
    <message>
        <source>  bar codes: %1, printed
</source>
        <translation>  バーコード: %1 本、印字する
</translation>
    </message>
    <message>
        <source>  bar codes: %1, not printed
</source>
        <translation>  バーコード: %1 本、印字しない
</translation>
    </message>
    <message>
        <source>warning: the ticket is larger than %1 x %2 pixels, the console's preview area; the console shows only its top-left %1 x %2 pixels
</source>
        <translation>警告: 整理券が集中操作盤のプレビュー領域 %1 × %2 ピクセルより大きいため、集中操作盤では左上の %1 × %2 ピクセルだけが表示されます
</translation>
    </message>
    <message>
        <source>%1: there is no company %2; the plug-in names %3</source>
        <translation>%1: 社名 %2 はありません。このプラグインの社名は %3 つです</translation>
    </message>
    <message>
        <source>%1: the plug-in could not be drawn</source>
        <translation>%1: プラグインを描けませんでした</translation>
    </message>
    <message>
        <source>%1: cannot write: %2</source>
        <translation>%1: 書き込めません: %2</translation>
    </message>
</context>
</TS>
