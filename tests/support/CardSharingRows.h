#pragma once

// The card-sharing tables as the suite's card-sharing client would fill them, written with plain
// inserts: this site is 2; sites 1 "一号店", 2 "二号店", 3 "三号店"; remote types (1,"01","金卡") and
// (3,"02","银卡"); local types "01" "本店金卡" and "02" "本店银卡".
// Operations of 2024-05-01:
//   ID1 top-up   src 2 tag 1 A001 "01" 10:00:00  ACSellPrice 500
//   ID2 payment  src 2 tag 3 C001 "02" 23:59:59  UseMoney 80, gift 20, RecvBillID 77
//   ID3 payment  src 2 tag 1 A002 "01" no SourceRunTime, UseMoney 50
//   ID4 payment  src 1 tag 2 B001 "01" 12:00:00  UseMoney 120
//   ID5 top-up   src 2 tag 1 A003 "01" 2024-05-02 00:00:00, 300
// Then, on 2024-05-03 from 09:00:00 a minute apart, every code on both sides (IDs 6 to 19):
//   this site executing on site 1's card A010 with 81, 82, 1, 2, 3, 4, 99;
//   site 3 executing on this site's card B010 with 81, 82, 1, 2, 3, 4, 99.
namespace CardSharingRows {
constexpr int OwnId = 2;
void fill();
// the operations of 2024-05-03 in the order above, as codes
inline constexpr int EveryCode[] = {81, 82, 1, 2, 3, 4, 99};
}
