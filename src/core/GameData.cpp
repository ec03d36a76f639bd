#include "core/GameData.h"

#include <cstdint>
#include <random>

#include "common/Arith.h"
#include "common/State.h"
#include "platform/Platform.h"

namespace {

struct RosterEntry {
  const char* name;
  const char* max;       // best score as the record shows it
  int stake;
  double hookLimit;
  int ball;
  int speechColour;
};

// name, best score, stake, hook limit, ball cell, speech colour
constexpr RosterEntry kRosterTable[kRosterSize] = {
    {"レイン", "100", 500, 6, 5, 0},  // 0
    {"ワカ", "110", 1000, 4, 1, 1},  // 1
    {"ヒューイ", "120", 2000, 5, 4, 0},  // 2
    {"セリカ", "130", 10000, 6, 0, 1},  // 3
    {"ゲリエ", "140", 20000, 9, 2, 0},  // 4
    {"ボルク", "150", 30000, 10, 9, 0},  // 5
    {"フナキ", "160", 40000, 11, 13, 0},  // 6
    {"アイリン", "170", 50000, 12, 14, 1},  // 7
    {"シリル", "180", 60000, 13, 12, 0},  // 8
    {"ラドルフ", "190", 70000, 14, 8, 0},  // 9
    {"ガンツ", "200", 80000, 15, 3, 0},  // 10
    {"ヒックス", "220", 90000, 20, 7, 0},  // 11
    {"リャオ", "250", 100000, 30, 6, 0},  // 12
    {"ファン", "260", 300000, 40, 11, 0},  // 13
    {"ライラ", "280", 500000, 50, 10, 1},  // 14
};
constexpr const char* kSpeechLines[kRosterSize][kRosterLineSlots] = {
    {"いくぜっ!", "勝負だ", "よっしっ!", "あ・・・", "やるなぁ", "負けた", "意外と弱いな。", "すごいね", "あーあ", "何事も経験だ。"},
    {"さてと", "みててね", "えへっ", "あれ？", "なかなかやるわね", "いやーん", "やだ～。よわーい。", "すごーい", "あれれ", "わーい。"},
    {"さて", "きめるぜ", "きまったな", "・・・", "やるねぇ", "負けだ", "たいしたことないな。", "できるな", "燃えるぜ", "準備は出来た。"},
    {"いくわよ", "決めなきゃ大変な事になりそうね", "よし、計算通りね", "信じられなーい", "やるじゃない", "私の負け。でも、脱がないわよ(笑)", "それで練習してきたの？", "やる～", "うそでしょ？", "楽しみね。"},
    {"うりゃ", "ガハハ、まいったなー、コリャ", "ガハハハ、決まったよ愉快、愉快", "まぁ、こんな日もあるだろ", "やるじゃねぇか", "よく俺に勝てたな、またやろうな!", "なんじゃそりゃ", "やるじゃねぇか", "おいおい", "おうっ勝負だ。"},
    {"・・・", "・・・", "よしっ", "・・・", "!!", "負けだ", "フッ", "う・・・", "クックックッ", "クックックッ"},
    {"一発目だ ！", "二発目だ！", "ヨッシャー！", "マジかよ・・・", "ふざけんなよ", "クッソー、悔しいが俺の負けだ", "オイ、お前舐めてんのか？", "ふん", "ざけんなよ", "ざけんなよ"},
    {"覚悟しな", "ここで決めなくては・・・", "キマッタな", "え？", "やるじゃないか", "私の負けだ。お前強いな", "あんたじゃ話にならないよ", "やるじゃない", "なにそれ", "手抜きしないでね。"},
    {"いきますかね", "私が２投目を投げるとは・・・", "自分の美しさが恐いですよ", "ウソでしょ", "なかなかやるじゃない", "私の美しさには負けるでしょ", "あなた、カッコ悪いわね", "ほぅ", "なんてことだ", "ちょっと面倒だな"},
    {"いかせてもらいますよ", "残りましたか・・・", "狙い通りです", "こんな事があるんですねー", "なるほど", "いい腕をもっていますねぇ。", "出直したほうがいいかもな", "やりますねぇ", "こまりましたねぇ", "私と対戦ですか?"},
    {"いけー", "食らえ、ガンツスペシャル", "ヨッシャ!", "んが！", "やるじゃねーか", "かーちゃんに、言いつけてやるかな", "なにやってんだ、勘弁してくれよ", "ふげーっ", "んだ？", "んだ?"},
    {"ウヒョ、ヒョ、ヒョ", "ウシャ、シャ、シャ", "ウキャ、キャ、キャ", "アギャーーー", "ホへ？", "？", "ホエ、ホエ、ホエ、ホエ", "アジャパー", "ひっひっひっ", "ひっひっひっ"},
    {"よっこらしょ", "見ておくのじゃぞ", "うむっ", "なんと・・・", "やるもんじゃのう", "よくやったのう", "お主、修行が足りんようじゃの", "フォッフォッフォッ", "ありゃま", "安くしとくわい"},
    {"ふん！", "これで終わりだ", "まぁ、こんなもんであろう", "ハンデだ", "なかなか楽しませてくれますねぇ", "私に勝てるとはな、完敗だ・・・", "それで、私と戦うつもりだったの", "やるね～", "あーっ", "レートは高いぞ。"},
    {"いきまーす", "ビックリしないでね", "ＢＩＮＧＯ！", "いやーん", "ふーんだ", "なんで私に勝てるのよ、いじわる！", "ライラのことバカにしてるでしょ", "やるねぇ", "しんじられない", "こうみえても、最強よ"},
};

// Top-left corners of the fifteen 47 x 47 ball sprites in the main sheet: a row of six
// under the pins, then two columns up the right edge.
constexpr int kBallCellX[15] = {0, 47, 94, 141, 188, 235, 506, 506, 506, 506, 506, 506, 459, 459, 459};
constexpr int kBallCellY[15] = {251, 251, 251, 251, 251, 251, 133, 180, 227, 274, 321, 368, 274, 321, 368};

void FillTopTenNamesAndScores() {
  for (int place = 0; place < kTopTen; ++place) {
    TopTen.HighScoreName[place] = "PENRO";
    TopTen.HighScoreScore[place] = 180 - 8 * place;
  }
}

}  // namespace

void InitGameData() {
  // The time of day alone repeats for two copies started in the same second; a little
  // more entropy keeps their COM throws apart.
  const std::uint64_t seconds = plat::P().SecondsSinceMidnight();
  std::random_device device;
  SeedRandom(seconds * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(device()) << 32 | device()));

  for (int c = 0; c < 15; ++c) {
    Cells.BallCellX[c] = kBallCellX[c];
    Cells.BallCellY[c] = kBallCellY[c];
  }

  FillTopTenNamesAndScores();  // the dates stay as they are

  for (int& t : User.Trophies) t = 0;
  for (int& r : User.ReservedRecord) r = 0;
  User.VoiceOn = -1;
  User.MidiOn = -1;
  User.WaveOn = -1;

  // The popup sheet holds its 24 words in four columns of six.
  for (int n = 0; n < 24; ++n) {
    Cells.PopupX[n] = (n / 6) * 160;
    Cells.PopupY[n] = (n % 6) * 65;
  }

  for (int& state : Roster.RosterState) state = 1;
  Roster.RosterState[14] = 2;

  for (int i = 0; i < kChatHistory; ++i) {
    Chat.ChatHistory[i].clear();
    Chat.ChatUseCount[i] = 0;
  }
  for (auto& host : Chat.RecentHosts) host.clear();
  for (auto& text : Program.ReservedTexts) text.clear();

  for (int r = 0; r < kRosterSize; ++r) {
    const RosterEntry& e = kRosterTable[r];
    Roster.RosterName[r] = e.name;
    Roster.RosterMax[r] = e.max;
    Roster.RosterStake[r] = e.stake;
    Roster.RosterReserved[r][0] = 300;
    Roster.RosterReserved[r][1] = 100;
    Roster.RosterHookLimit[r] = e.hookLimit;
    Roster.RosterSpeechColour[r] = e.speechColour;
    Roster.RosterBall[r] = e.ball;
  }

  for (int r = 0; r < kRosterSize; ++r)
    for (int slot = 0; slot < kRosterLineSlots; ++slot) Roster.RosterLines[r][slot] = kSpeechLines[r][slot];
}

void ApplyDefaults() {
  InitGameData();

  for (int& v : User.ReservedInts) v = RandInt(3000) + 1;

  User.SpeedSetting = 1;
  User.WaveOn = 1;
  User.GradePoints = 1;
  User.Purse = 9000;
  User.PlayerName = "レイン";
  User.GamesPlayed = 0;
  User.AverageGames = 0;
  User.BestScore = 0;
  User.PlayerCharacter = 0;
  User.AverageSum = 0;
  for (int& t : User.Trophies) t = 0;
  for (int& r : User.ReservedRecord) r = 0;

  // A new player starts with two open characters and faces "ヒューイ" first.
  for (int& state : Roster.RosterState) state = 0;
  Roster.RosterState[0] = 1;
  Roster.RosterState[1] = 1;
  Roster.RosterState[2] = 2;

  FillTopTenNamesAndScores();
  // A new record has no dates in its table (a broken file read before this may have
  // left some behind).
  for (auto& date : TopTen.HighScoreDate) date.clear();

  for (auto& text : Program.ReservedTexts) text.clear();
}
