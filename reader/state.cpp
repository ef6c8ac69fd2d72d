// The reader's program-level state (state.h), with the values it starts
// with; vermo_main sets the colours and the switches again for each run.
#include "reader/state.h"

namespace vermo {

std::int16_t MAINTEXT = 0, MAINBACK = 15, WINTEXT = 15, WINBACK = 1, BORDER = 10;

std::uint8_t U = kNoKey;

Bounded<34> TITLESTR[6];
std::uint8_t TITLELENGTH = 4;
bool CENTER = false;
MenuEntry MENUSTR[kMaxEntries + 1];
std::string TITLETEXT[6];
std::string MENUTEXT[kMaxEntries + 1];
int TOTAL = 0;
std::uint8_t MAXLENGTH = 4;
std::int16_t MC = 1;
std::uint8_t PLACE = 3;
Bounded<kLongName> FILENAME[kMaxChapters + 1];
std::string FILEBYTES[kMaxChapters + 1];
std::string FILELONG[kMaxChapters + 1];

std::int16_t CC = 1;
con::InFile INFILE;
Bounded<70> TEMPSTR;

Bounded<80> THING[kBufferLines + 1];
RowBreak THINGBREAK[kBufferLines + 1];
std::string THINGTEXT[kBufferLines + 1];
int DC = 0;
int LIMIT = kNoEnd;
std::int64_t FILECOUNT = 0;
bool MORE = false;
bool LESS = false;
int REDUCE = 0;
bool FIRSTTIME = true;

bool MUSICON = true;

}  // namespace vermo
