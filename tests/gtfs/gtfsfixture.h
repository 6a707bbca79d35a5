/*
 * Builds the tables of a small transit feed in memory and can pack them into a zip archive, so a
 * test can start from known data. feed() returns a map from file name to file bytes, which a test
 * may write out as a folder, alter, or pass to zipped(). The tables hang together by ids: trips
 * name routes, stop times name trips and stops, and fare rules name fares, routes and stop zones.
 * A changed id or zone in one table therefore changes what the others mean.
 */
#pragma once
// A small GTFS-JP feed for the tests: route R1 with a five-stop trip whose fares come
// from route rules, an every-route rule, a contains_id rule and one missing pair, and
// route R2 with a trip of 81 stops, two stops a zone.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <zip.h>

namespace gtfsfixture {

// Picks the layout of translations.txt: Current ties a reading to a table and a record id or field
// value, Older ties it to the original text alone.
enum class Translations { Current, Older };

inline QMap<QString, QByteArray> feed(Translations form) {
    QMap<QString, QByteArray> f;
    QString stops = QStringLiteral("stop_id,stop_name,stop_lat,stop_lon,zone_id\n");
    // Entry i names stop S(i+1) in zone Z(i+1). The fourth carries its own CSV quotes because it
    // holds a comma.
    const QStringList names = {QStringLiteral("七星駅前"), QStringLiteral("市役所前"), QStringLiteral("緑ヶ丘〜東口"),
                               QStringLiteral("\"桜台, 北\""), QStringLiteral("星ヶ丘営業所")};
    for (int i = 0; i < 5; ++i) stops += QStringLiteral("S%1,%2,35.0,139.0,Z%1\n").arg(i + 1).arg(names[i]);
    // Integer division pairs the stops: P1 and P2 give zone G1, P79 and P80 give G40, and P81 is
    // alone in G41.
    for (int i = 1; i <= 81; ++i) stops += QStringLiteral("P%1,停留所%1,35.0,139.0,G%2\n").arg(i).arg((i + 1) / 2);
    f[QStringLiteral("stops.txt")] = "\xEF\xBB\xBF" + stops.toUtf8();  // with a byte-order mark

    f[QStringLiteral("routes.txt")] = QStringLiteral(
                                          "route_id,agency_id,route_short_name,route_long_name,route_type\n"
                                          "R1,A,1,七星駅前～星ヶ丘営業所,3\n"
                                          "R2,A,2,環状線,3\n")
                                          .toUtf8();
    // This table ends its lines with CRLF while the others use LF, so a reader has to take both.
    f[QStringLiteral("trips.txt")] = QStringLiteral(
                                         "route_id,service_id,trip_id,trip_headsign\r\n"
                                         "R1,平日,T1,星ヶ丘営業所\r\n"
                                         "R1,平日,T2,\r\n"
                                         "R2,平日,T81,環状線\r\n")
                                         .toUtf8();

    // T1 out of order in the file; T2 runs the first three stops.
    QString times = QStringLiteral("trip_id,arrival_time,departure_time,stop_id,stop_sequence\n");
    times += QStringLiteral("T1,07:12:00,07:12:00,S3,30\nT1,07:00:00,07:00:00,S1,10\nT1,07:05:00,07:05:00,S2,20\n");
    times += QStringLiteral("T1,07:20:00,07:20:00,S4,40\nT1,07:31:00,07:31:00,S5,50\n");
    times += QStringLiteral("T2,08:00:00,08:00:00,S1,1\nT2,08:05:00,08:05:00,S2,2\nT2,08:12:00,08:12:00,S3,3\n");
    // The minute wraps at 60: stop 59 has 09:59, stop 60 has 09:00 again. The order of T81
    // therefore rests on stop_sequence, not on the times.
    for (int i = 1; i <= 81; ++i)
        times += QStringLiteral("T81,09:%1:00,09:%1:00,P%2,%2\n").arg(i % 60, 2, 10, QLatin1Char('0')).arg(i);
    f[QStringLiteral("stop_times.txt")] = times.toUtf8();

    QString attrs = QStringLiteral("fare_id,price,currency_type,payment_method,transfers\n");
    for (int p : {170, 200, 230, 999}) attrs += QStringLiteral("F%1,%1,JPY,0,0\n").arg(p);
    // D0 to D40 cost 170 to 570 yen, and the price is written as "170.00", so whole yen with
    // decimals must be accepted.
    for (int g = 0; g < 41; ++g) attrs += QStringLiteral("D%1,%2.00,JPY,0,0\n").arg(g).arg(170 + 10 * g);
    f[QStringLiteral("fare_attributes.txt")] = attrs.toUtf8();

    QString rules = QStringLiteral("fare_id,route_id,origin_id,destination_id,contains_id\n");
    rules += QStringLiteral(
        "F170,R1,Z1,Z1,\n"
        "F999,R2,Z1,Z2,\n"  // another route's rule
        "F170,,Z1,Z2,\n"    // every route, but R1 has its own
        "F200,R1,Z1,Z2,\n"
        "F230,,Z1,Z3,\n"  // every route
        "F230,R1,Z1,Z4,\n"
        "F230,R1,Z1,Z5,\n"
        "F999,R1,Z1,Z5,Z3\n"  // contains_id: ignored
        "F170,R1,Z2,Z3,\n"
        "F200,R1,Z2,Z4,\n"  // no rule from Z2 to Z5
        "F170,R1,Z3,Z4,\n"
        "F200,R1,Z3,Z5,\n"
        "F170,R1,Z4,Z5,\n");
    // The fare grows by 10 yen a zone: G3 to G5 uses D2, which is 190. There are rules for travel
    // forwards and within a zone, none backwards.
    for (int a = 1; a <= 41; ++a)
        for (int b = a; b <= 41; ++b) rules += QStringLiteral("D%1,R2,G%2,G%3,\n").arg(b - a).arg(a).arg(b);
    f[QStringLiteral("fare_rules.txt")] = rules.toUtf8();

    if (form == Translations::Current) {
        // S4 gets its reading through field_value, since its record_id is empty. S5 has no
        // reading, and the agency row must not be taken for a stop.
        f[QStringLiteral("translations.txt")] =
            QStringLiteral(
                "table_name,field_name,language,translation,record_id,record_sub_id,field_value\n"
                "stops,stop_name,ja-Hrkt,ななほしえきまえ,S1,,\n"
                "stops,stop_name,en,Nanahoshi Station,S1,,\n"
                "stops,stop_name,ja-Hrkt,しやくしょまえ,S2,,\n"
                "stops,stop_name,ja-Hrkt,みどりがおかひがしぐち,S3,,\n"
                "stops,stop_name,ja-Hrkt,\"さくらだい,きた\",,,\"桜台, 北\"\n"
                "agency,agency_name,ja-Hrkt,ななほしこうつう,A,,\n")
                .toUtf8();
    } else {
        f[QStringLiteral("translations.txt")] = QStringLiteral(
                                                    "trans_id,lang,translation\n"
                                                    "七星駅前,ja-Hrkt,ななほしえきまえ\n"
                                                    "七星駅前,en,Nanahoshi Station\n"
                                                    "市役所前,ja-Hrkt,しやくしょまえ\n"
                                                    "緑ヶ丘〜東口,ja-Hrkt,みどりがおかひがしぐち\n"
                                                    "\"桜台, 北\",ja-Hrkt,\"さくらだい,きた\"\n")
                                                    .toUtf8();
    }
    return f;
}

// The feed as a zip archive, its tables under folder (empty: at the top).
inline QByteArray zipped(const QMap<QString, QByteArray>& files, const QString& folder = {}) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &ze);
    // zip_close() releases the archive's reference to the source. This extra one keeps the written
    // bytes readable afterwards.
    zip_source_keep(out);
    zip_t* za = zip_open_from_source(out, ZIP_TRUNCATE, &ze);
    for (auto it = files.begin(); it != files.end(); ++it) {
        // With a last argument of 0 libzip neither copies nor frees the bytes. They are read at
        // zip_close(), so files must stay unchanged until then.
        zip_source_t* s = zip_source_buffer(za, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        const QByteArray name = (folder.isEmpty() ? it.key() : folder + u'/' + it.key()).toUtf8();
        zip_file_add(za, name.constData(), s, ZIP_FL_ENC_UTF_8);
    }
    zip_close(za);
    QByteArray bytes;
    zip_stat_t st;
    // The size is known only once zip_close() has written the archive. If either call fails, the
    // result stays an empty array.
    if (zip_source_stat(out, &st) == 0 && zip_source_open(out) == 0) {
        bytes.resize(qsizetype(st.size));
        zip_source_read(out, bytes.data(), st.size);
        zip_source_close(out);
    }
    zip_source_free(out);
    zip_error_fini(&ze);
    return bytes;
}

}  // namespace gtfsfixture
