#pragma once

// Names of the scene objects that the builders here create and that code elsewhere finds by name
// (GameObject::Find). A builder and every finder spell a name through these constants, so renaming
// an object is one edit. This header holds names only; any game folder may include it.
//
// To add a name: one line, the constant named like the object (spaces dropped).
namespace SceneObjectNames {

// In more than one scene.
inline constexpr const char* MainCamera = "Main Camera";
inline constexpr const char* ButtonSound = "ButtonSound";  // carries the button click and its volume

// Title scene.
inline constexpr const char* MainSoundScript = "MainSoundScript";  // the background music player
inline constexpr const char* PlayButton = "PlayButton";
inline constexpr const char* PlayButton2 = "PlayButton2";  // the fader under the play button
inline constexpr const char* LeaderboardButton = "LeaderboardButton";
inline constexpr const char* NewsButton = "NewsButton";
inline constexpr const char* FeedbackButton = "FeedbackButton";
inline constexpr const char* ConsentButton = "ConsentButton";  // on the news card: why tracking is asked
inline constexpr const char* RewardMenuButton = "RewardMenuButton";

// Title and game scene: the reward menu a button opens, and the game's automatic one.
inline constexpr const char* RewardMenuObject = "RewardMenuObject";
inline constexpr const char* RewardMenuObject2 = "RewardMenuObject2";
inline constexpr const char* ContinuePanel = "ContinuePanel";
inline constexpr const char* ContinueGiveUpButton = "ContinueGiveUpButton";
inline constexpr const char* ContinueVideoButton = "ContinueVideoButton";

// Game scene.
inline constexpr const char* AnimalGenerator = "AnimalGenerator";
inline constexpr const char* GameDirector = "GameDirector";
inline constexpr const char* AnimalBlackHole = "AnimalBlackHole";
inline constexpr const char* cloudparticle = "cloudparticle";
inline constexpr const char* Confetti2D = "Confetti2D";
inline constexpr const char* KiraSound = "KiraSound";
inline constexpr const char* FallSound = "FallSound";
inline constexpr const char* ClipPreview = "ClipPreview";
inline constexpr const char* ClipPreviewImage = "ClipPreviewImage";      // the small clip player
inline constexpr const char* ClipPreviewOutline = "ClipPreviewOutline";
inline constexpr const char* KbClipManager = "KbClipManager";
inline constexpr const char* ClipObjects = "ClipObjects";                // the large preview popup
inline constexpr const char* ClipPreviewLarge = "ClipPreviewLarge";
inline constexpr const char* ShareClipButton = "ShareClipButton";
inline constexpr const char* CloseClipButton = "CloseClipButton";
inline constexpr const char* ShareButton = "ShareButton";                // the screenshot share
inline constexpr const char* ReviewButton = "ReviewButton";
inline constexpr const char* ShareNote = "ShareNote";
inline constexpr const char* EndMenu = "EndMenu";
inline constexpr const char* EndBestPanel = "EndBestPanel";
inline constexpr const char* RetryButton = "RetryButton";
inline constexpr const char* RotateButton2 = "RotateButton2";              // tap to rotate
inline constexpr const char* RotateButtonLongTap = "RotateButtonLongTap";  // press and hold to rotate
inline constexpr const char* ChangeAnimalButton = "ChangeAnimalButton";

}  // namespace SceneObjectNames
