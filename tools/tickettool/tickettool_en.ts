<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>reslib::plugin</name>
    <message>
        <source>誤りが多すぎるため、ここから先は省きました</source>
        <translation>too many faults; the rest are left out</translation>
    </message>
    <message>
        <source>%1 から %2 までの整数を書いてください</source>
        <translation>write a whole number from %1 to %2</translation>
    </message>
    <message>
        <source>（行の途中の ; は注釈になりません。注釈は行を分けて書いてください）</source>
        <translation> (a ; inside a line does not start a comment; put comments on a line of their own)</translation>
    </message>
    <message>
        <source>%1 にこのキーはありません（使えるのは %2）</source>
        <translation>%1 has no such key (the keys are %2)</translation>
    </message>
    <message>
        <source>同じキーが %1行目にもあります</source>
        <translation>the same key is also on line %1</translation>
    </message>
    <message>
        <source>%1 にはこのキーが必要です</source>
        <translation>%1 needs this key</translation>
    </message>
    <message>
        <source>%1 を書いてください</source>
        <translation>write %1</translation>
    </message>
    <message>
        <source>yes か no を書いてください</source>
        <translation>write yes or no</translation>
    </message>
    <message>
        <source>%1 のどれかを書いてください</source>
        <translation>write one of %1</translation>
    </message>
    <message>
        <source>%1 文字までにしてください</source>
        <translation>write at most %1 characters</translation>
    </message>
    <message>
        <source>対になる { がありません（} を書くには }} とします）</source>
        <translation>there is no { before it (write }} for a })</translation>
    </message>
    <message>
        <source>} で閉じてください（{ を書くには {{ とします）</source>
        <translation>close it with } (write {{ for a {)</translation>
    </message>
    <message>
        <source>この差し込みはありません（使えるのは %1）</source>
        <translation>there is no such placeholder (the placeholders are %1)</translation>
    </message>
    <message>
        <source>{%1} には桁数を付けられません</source>
        <translation>{%1} takes no number of digits</translation>
    </message>
    <message>
        <source>桁数は 1 から 9 までの数字一つで書いてください（例: {%1:3}）</source>
        <translation>write the number of digits as one digit from 1 to 9 (e.g. {%1:3})</translation>
    </message>
    <message>
        <source>この節はありません（使えるのは [4SP] [remarks] [companies] [text] [line] [rect] [ellipse] [image] [barcode]）</source>
        <translation>there is no such section (the sections are [4SP] [remarks] [companies] [text] [line] [rect] [ellipse] [image] [barcode])</translation>
    </message>
    <message>
        <source>描画項目は %1 個までです</source>
        <translation>at most %1 drawing items</translation>
    </message>
    <message>
        <source>最初の節の前には注釈と空行しか書けません（最初の行は [4SP] にしてください）</source>
        <translation>only comments and empty lines may come before the first section (start with [4SP])</translation>
    </message>
    <message>
        <source>「キー = 値」の形で書いてください</source>
        <translation>write "key = value"</translation>
    </message>
    <message>
        <source>#RRGGBB の形で書いてください（例: 赤は #FF0000）</source>
        <translation>write #RRGGBB (e.g. #FF0000 for red)</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます（%1 KiB まで）</source>
        <translation>the file is too large (at most %1 KiB)</translation>
    </message>
    <message>
        <source>NUL バイトがあります（テキストファイルではありません）</source>
        <translation>there is a NUL byte (this is not a text file)</translation>
    </message>
    <message>
        <source>UTF-8 で書いてください（Shift_JIS などの文字コードは読めません。UTF-8 で保存し直してください）</source>
        <translation>write the file in UTF-8 (Shift_JIS and other encodings cannot be read; save it again as UTF-8)</translation>
    </message>
    <message>
        <source>UTF-8 で書いてください</source>
        <translation>write the file in UTF-8</translation>
    </message>
    <message>
        <source>first_stop（%1）以上にしてください</source>
        <translation>write at least first_stop (%1)</translation>
    </message>
    <message>
        <source>last_stop も書いてください（書かなければ 0 で、first_stop より小さくなります）</source>
        <translation>write last_stop too (left out it is 0, below first_stop)</translation>
    </message>
    <message>
        <source>[barcode] の数（%1）と同じにしてください（書かなければ数えます）</source>
        <translation>write the number of [barcode] sections (%1), or leave it out to have them counted</translation>
    </message>
    <message>
        <source>yes なら [barcode] が一つ以上必要です</source>
        <translation>yes needs at least one [barcode]</translation>
    </message>
    <message>
        <source>社名は %1 までです</source>
        <translation>at most %1 company names</translation>
    </message>
    <message>
        <source>社名は %1 文字までにしてください</source>
        <translation>write a company name of at most %1 characters</translation>
    </message>
    <message>
        <source>画像はプラグインのファイルから読むときだけ使えます</source>
        <translation>pictures can be used only when the plug-in is read from its file</translation>
    </message>
    <message>
        <source>プラグインと同じフォルダ（またはその下）の画像ファイル名を書いてください</source>
        <translation>write the name of a picture file in the plug-in's folder (or below it)</translation>
    </message>
    <message>
        <source>画像ファイル %1 が見つかりません</source>
        <translation>the picture file %1 is not there</translation>
    </message>
    <message>
        <source>画像ファイルは 1 MB までにしてください</source>
        <translation>the picture file may be at most 1 MB</translation>
    </message>
    <message>
        <source>画像ファイル %1 を開けません</source>
        <translation>the picture file %1 cannot be opened</translation>
    </message>
    <message>
        <source>PNG, BMP, GIF, JPEG のどれかの画像にしてください</source>
        <translation>use a PNG, BMP, GIF or JPEG picture</translation>
    </message>
    <message>
        <source>画像が大きすぎます（一枚 %1 × %1 ピクセルまで）</source>
        <translation>the picture is too large (at most %1 x %1 pixels each)</translation>
    </message>
    <message>
        <source>画像ファイル %1 が壊れているか、読めない形式です</source>
        <translation>the picture file %1 is damaged or cannot be read</translation>
    </message>
    <message>
        <source>nw7, codabar, code39, code128, itf, ean13, qr, datamatrix のどれかを書いてください</source>
        <translation>write one of nw7, codabar, code39, code128, itf, ean13, qr, datamatrix</translation>
    </message>
    <message>
        <source>最初の節は [4SP] にしてください</source>
        <translation>the first section must be [4SP]</translation>
    </message>
    <message>
        <source>この節は一つだけにしてください（%1行目にもあります）</source>
        <translation>write this section only once (it is also on line %1)</translation>
    </message>
    <message>
        <source>%1行目</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>%1 %2:</source>
        <translation>%1 %2:</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>the file is not there</translation>
    </message>
    <message>
        <source>普通のファイルではありません</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>ファイルを開けません</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>数字と - $ : / . +、両端に A, B, C, D のどれか</source>
        <translation>digits and - $ : / . +, with A, B, C or D at both ends</translation>
    </message>
    <message>
        <source>英数字、空白と - . $ / + %</source>
        <translation>letters, digits, space and - . $ / + %</translation>
    </message>
    <message>
        <source>数字</source>
        <translation>digits</translation>
    </message>
    <message>
        <source>数字（追加コードの + も）</source>
        <translation>digits (and + before an add-on)</translation>
    </message>
    <message>
        <source>英数字と記号（ASCII と Latin-1 の文字）</source>
        <translation>letters, digits and signs (ASCII and Latin-1 characters)</translation>
    </message>
    <message>
        <source>空白</source>
        <translation>a space</translation>
    </message>
    <message>
        <source>「%1」</source>
        <translation>"%1"</translation>
    </message>
    <message>
        <source>数の差し込み</source>
        <translation>a number placeholder</translation>
    </message>
    <message>
        <source>バーコードに入れるデータを書いてください</source>
        <translation>write the data the bar code carries</translation>
    </message>
    <message>
        <source>%1 は漢字・かなになるため、バーコードには入れられません</source>
        <translation>%1 becomes kanji or kana, which a bar code cannot carry</translation>
    </message>
    <message>
        <source>%1 は A, B, C, D のどれかで始め、どれかで終えてください（例: A{route:3}{index:3}A）</source>
        <translation>%1 must begin and end with A, B, C or D (for example A{route:3}{index:3}A)</translation>
    </message>
    <message>
        <source>%1 は %2 に使えない文字です（使えるのは %3）</source>
        <translation>%1 cannot be used in %2 (it takes %3)</translation>
    </message>
    <message>
        <source>{company} に入る社名の %1 は %2 に使えません（使えるのは %3）</source>
        <translation>a company name that {company} puts in has %1, which %2 cannot carry (it takes %3)</translation>
    </message>
    <message>
        <source>%1 には %2 が入り、%3 に使えません（使えるのは %4）</source>
        <translation>%1 puts in %2, which %3 cannot carry (it takes %4)</translation>
    </message>
    <message>
        <source>長すぎます: 最長で %1 文字になり、%2 は %3 文字までです</source>
        <translation>too long: up to %1 characters, while %2 takes at most %3</translation>
    </message>
    <message>
        <source>長すぎます: 最長で %1 文字になり、%2 に入りきりません</source>
        <translation>too long: up to %1 characters, more than %2 can carry</translation>
    </message>
    <message>
        <source>%1 では描けません: %2（データ「%3」のとき）</source>
        <translation>%1 cannot draw it: %2 (with the data "%3")</translation>
    </message>
</context>
</TS>
