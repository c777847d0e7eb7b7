// The count-money game: two hands hold banknotes, and every tap moves the front note of the left
// hand into the right hand and adds its face value to the count. Fast tapping builds up power,
// which speeds the counting up; a 30-second clock starts with the first tap; when it runs out the
// player watches a video for 15.5 more seconds (as often as they like) or stops and is paid.
//
// The director opens the offer panel (this plays the demonstration, rendered into the panel's
// picture), starts a play (Init) and takes the player back to the line (IntBackk). It raises
// countMoneyPanelShown, countMoneyRoundStarted and countMoneyModeChanged; this component lives
// on the game's root object, which the director shows and hides, and clears itself whenever
// that object is hidden.
//
// Order of a count: the hands close in, the front note flies on an arc into the right hand's
// last slot, the right hand drops its oldest note when it overflows, a new note joins the back
// of the left wad, the value is credited and shown. Every step's time is divided by `speed`.
// Waits are scaled game time.
//
// Notes are reused: the game makes its note objects when it first wakes and takes them back when
// they are dropped. A dropped note's component ends with its drop (a kept reference reads null),
// and the object gets a fresh one when it is next dealt.
#pragma once
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"
#include "sidegames/HandMoney.h"

class CountMoneyManager : public Component {
    COMPONENT(CountMoneyManager)
public:
    static inline CountMoneyManager* instance = nullptr;

    static constexpr float kPlaySeconds = 30.0f;   // the clock of a play
    static constexpr float kExtraSeconds = 15.5f;  // what a video adds
    static constexpr float kMaxPower = 120.0f;
    static constexpr int kDemoFace = 7;  // the demonstration's notes: 100 each
    // Where the hands rest along their local z, and where a count takes them first (play, demo).
    static constexpr float kLeftRest = 0.13f, kLeftIn = 0.06f, kLeftInDemo = 0.1f;
    static constexpr float kRightRest = -0.13f, kRightIn = -0.07f, kRightInDemo = 0.0f;

    bool 随机钱 = false;  // new play notes get a random face instead of 最大面值ID
    float 衰减速度 = 10;  // power lost per second
    int 最大面值ID = 7;   // face index of play notes, the top index of the random draw
    float speed = 1;      // animation speed, 1 + power / 30
    float timeleft = kPlaySeconds;
    Ref<Image> fillImg;             // the clock ring, timeleft / 30
    Ref<Text> leftText;             // the clock's seconds
    Ref<GameObject> moneyTemplate;  // one note carrying HandMoney
    Ref<GameObject> UICam;          // renders the demonstration into the panel's picture
    Ref<GameObject> another15s;     // the offer of 15 more seconds
    Ref<GameObject> taptostart;
    Ref<Transform> leftHand, rightHand;
    // Note slots: the left hand's last slot is the back of the wad, the right hand's last slot
    // takes the counted note.
    std::vector<Ref<Transform>> leftHandPos, rightHandPos;
    std::vector<Ref<HandMoney>> leftHandMoneys, rightHandMoneys;
    bool moving = false;   // a note is in flight: taps count nothing
    bool testing = false;  // the demonstration runs
    bool started = false;  // the clock runs (from the first tap)
    bool canplay = false;  // taps are taken
    float power = 0;       // 0 ... 120
    float testtiime = 0.5f;
    Ref<Text> textShow;                        // the counted total, "$" + number
    int moneyCur = 0;                          // counted in this play
    Ref<GameObject> cinam;                     // the game's camera, hidden during the demonstration
    Ref<Transform> endpos, startpos, parents;  // the payout's cash flight

    // The random draw's weight of each face index 1 ... 15 (entry index - 1); the draw uses the
    // first 最大面值ID of them. Scene data.
    std::vector<int> faceWeights{100, 70, 49, 34, 24, 17, 12, 8, 6, 4, 3, 2, 1, 1, 1};
    // The line's interface outside the director's cutUI (buttons, hints, the playfield), put
    // away while the game is on screen.
    std::vector<Ref<GameObject>> lineInterface;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    void 展示玩法小动画();
    void 关闭玩法小动画();
    void Init();
    void 点击额外15秒();
    void 广告回来再来15秒();
    void 不需要额外时间();
    void IntBackk();

    void 初始化手上钱(bool play);
    void 点击了屏幕();
    void 向右手移动一张钱();
    void 向右手移动一张钱Test();
    void 刷新钱显示(HandMoney* note);
    void 清理数据();
    int 随机一个面值() const;

    // The face index for the draw r (0 <= r < the total of the first maxId weights): the first
    // index whose running total of weights exceeds r. maxId <= 0 gives 1; past the weights the
    // draw stops at the last index that has one.
    static int FaceForDraw(int maxId, const std::vector<int>& weights, int r);
    static int TotalWeight(int maxId, const std::vector<int>& weights);

    static void Reflect(TypeBuilder<CountMoneyManager>& t);

private:
    Co CountNote(bool demo);
    HandMoney* NewNote(Transform* slot, int face);
    int PlayFace() const;
    void MoveHand(Transform* hand, float in, float rest, float step);
    void SettleRight(bool demo, float step);
    void RefillLeft(bool demo, float step);
    void ShowClock();
    void PutAwayLine(bool away);
    static void Slide(HandMoney* note, Transform* slot, float seconds);
    // Hides the note at once; its component ends `after` seconds later and the object is free.
    void DropNote(const Ref<HandMoney>& note, float after);

    // One note object of the game.
    struct Note {
        enum class State { idle, held, dropped };
        Ref<GameObject> go;
        Ref<HandMoney> money;                  // the component of its current deal
        std::vector<Ref<MeshRenderer>> faces;  // kept for the next component while idle
        Ref<GameObject> trail;
        State state = State::idle;
        double back = 0;  // when a dropped note is free again (scaled game time)
    };
    Note* MakeNote();
    Note* IdleNote();
    void Retire(Note& note);
    void RetireDropped();

    std::vector<bool> lineShown_;  // what PutAwayLine found shown
    std::vector<Note> notes_;      // every note object made, reused from play to play
    int droppedNotes_ = 0;
};
