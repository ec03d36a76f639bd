/*
 * Draws the lobby and continue screens' panels and texts into Back. DrawScreenButtons also stores
 * the two button positions in Flow.ButtonX, which the button bar's hover test reads, so it must
 * run before the mouse is tracked over the bar.
 */
#include "screens/LobbyScreens.h"

#include "common/State.h"
#include "screens/Buttons.h"
#include "screens/Canvas.h"
#include "screens/Panels.h"
#include "screens/Sheets.h"
#include "screens/Text.h"

namespace {

// Where the room code stands on the right panel: below the waiting texts, above the buttons.
constexpr int kRoomBandX = 300, kRoomBandY = 300, kRoomBandW = 296, kRoomBandH = 48;

}  // namespace

void DrawLeftPanel() { Blt(Back(), 0, 0, 299, 422, Pics.PIC_D_LEFT, 0, 0, Rop::SrcCopy); }

void DrawScreenButtons() {
  // The buttons stand 116 apart, which is their own width, so they touch; each label starts 4
  // pixels inside its button.
  Flow.ButtonX[0] = 332;
  Flow.ButtonX[1] = 448;
  DrawGlyphText("NEXT", 336, 392, 26, "L", "24");
  DrawGlyphText("BACK", 452, 392, 27, "L", "24");
  DrawButtonBar(-1);
}

void DrawUserHeading() {
  // Drawn twice, first one pixel down and right in colour 1 and then in place, which gives the
  // heading a shadow.
  DrawGlyphText("ユーザー", 230, 8, 1, "M", "21");
  DrawGlyphText("ユーザー", 229, 7, 16, "M", "21");
}

void DrawOwnSeat() {
  ShowMarker(0, User.PlayerCharacter, 1);
  ShowSeatName(User.PlayerName, 0);
}

void DrawHostTexts(const std::string& heading) {
  DrawGlyphText(heading, 440, 140, 26, "M", "25");
  DrawGlyphText("準備ができたら「NEXT」", 320, 170, 27, "L", "18");
  DrawGlyphText("IPの詳細、メール送信は、", 320, 220, 25, "L", "18");
  DrawGlyphText("画面端でマウス右ボタン", 320, 240, 25, "L", "18");
}

void DrawClientWaitingTexts() {
  DrawGlyphText("現在接続中", 440, 130, 24, "M", "22");
  DrawGlyphText("サーバーから", 320, 170, 27, "L", "18");
  DrawGlyphText("「START」の命令を", 310, 190, 27, "L", "18");
  DrawGlyphText("待機しています。", 320, 210, 27, "L", "18");
  DrawGlyphText("しばらくお待ちください", 320, 260, 25, "L", "15");
}

void DrawClientStarterTexts() {
  DrawGlyphText("現在接続中", 440, 130, 24, "M", "22");
  DrawGlyphText("揃ったら「NEXT」で", 320, 170, 27, "L", "18");
  DrawGlyphText("試合を始めてください。", 320, 190, 27, "L", "18");
  DrawGlyphText("最初に入った人が始めます", 320, 260, 25, "L", "15");
}

void DrawClientAddressTexts() {
  DrawGlyphText("接続先を指定", 440, 130, 24, "M", "22");
  DrawGlyphText("相手のIPアドレスを入力後", 320, 170, 27, "L", "18");
  DrawGlyphText("「ENTER」か「NEXT」", 310, 190, 27, "L", "18");
  DrawGlyphText("を押して下さい。", 320, 210, 27, "L", "18");
  DrawGlyphText("毎回IPは変更されてます。", 320, 260, 25, "L", "15");
  DrawGlyphText("部屋は「アドレス/コード」", 320, 290, 25, "L", "15");
}

// The band is cleared from Pic_D_Face at source x kRoomBandX - 298 = 2, because DrawRightPanel
// lays that sheet on the canvas at x 298.
void DrawRoomCode(const std::string& code) {
  // The band under the waiting texts, cleared to the panel's own background first.
  Blt(Back(), kRoomBandX, kRoomBandY, kRoomBandW, kRoomBandH, Pics.Pic_D_Face, kRoomBandX - 298, kRoomBandY,
      Rop::SrcCopy);
  // Presented before the early return, so an empty code still wipes an older one from the screen.
  PresentArea(kRoomBandX, kRoomBandY, kRoomBandW, kRoomBandH);
  if (code.empty()) return;
  DrawGlyphText("部屋コード", 440, kRoomBandY + 2, 25, "M", "15");
  DrawGlyphText(code, 441, kRoomBandY + 21, 1, "M", "24");
  DrawGlyphText(code, 440, kRoomBandY + 20, 26, "M", "24");
}
