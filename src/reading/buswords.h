#pragma once
// Bus words the dictionary reads wrongly (お降り as オフリ, 後払い as ゴバライ, 停まります
// as トママリマス, お降りの方 as ホー ...), read before it. A reading list entry with the
// same written form wins.
namespace speech {

class ReadingTable;

const ReadingTable& busWords();

}  // namespace speech
