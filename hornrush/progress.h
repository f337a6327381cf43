// The progress file "db.dat": locked flags of the 24 achievements and the run flag.
#pragma once

void loadProgress();  // at start, after createAchievements
void saveProgress();  // at the clean exit, after closeAudio
