#!/usr/bin/env bash
# Regenerates docs/screenshots/ offscreen (no display needed): the loading screen, each level
# fresh and grown to its largest grid, a merge, each panel, and the tall phone and tablet shapes.
# Pictures are written small (360 or 450 wide) so the repository stays light.
#   scripts/screenshots.sh [OUTDIR]      (default docs/screenshots; builds the game first)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots}
mkdir -p "$out"
[ -x build/mintline ] || bash scripts/build.sh all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# grid LEVEL COLUMNS ROWS SHEETS SPACES: console lines that store a grown level with a seal in
# every cell (values by position, so merges are possible) and the tutorials done.
grid() {
    local level=$1 columns=$2 rows=$3 sheets=$4 spaces=$5 m=""
    [ "$level" != 1 ] && m="_${level}_"
    echo "prefs set mp_lie$m int $columns"
    echo "prefs set mp_hang$m int $rows"
    echo "prefs set mp_gao$m int $sheets"
    echo "prefs set addspace$m int $spaces"
    echo "prefs set addone$m int 1"
    echo "prefs set machinesave$m int 1"
    echo "prefs set teach_mix int 1"
    echo "prefs set teach_adddallor_1 int 1"
    echo "prefs set teach_adddallor_2 int 1"
    echo "prefs set teach_addthink int 1"
    for r in 1 2 3 4 5 6 7 8; do
        for c in 1 2 3 4 5 6 7; do
            local v=0
            if [ "$r" -le "$rows" ] && [ "$c" -le "$columns" ]; then v=$(((r + c) % 3 == 0 ? 10 : 5)); fi
            echo "prefs set part_${r}_${c}$m int $v"
        done
    done
}

# shot NAME W H: runs the console script on stdin on fresh data and writes NAME.png.
shot() {
    local name=$1 w=$2 h=$3
    {
        echo "screen $w $h"  # the whole run at the picture's shape: the safe area and camera fit apply
        cat
        echo "frames 2"
        echo "screenshot $work/$name.png $w $h"
    } >"$work/$name.mls"
    build/mintline --headless --quiet --fresh-data --data-dir "$work/data-$name" --seed 7 \
        --script "$work/$name.mls" >"$work/$name.log" 2>&1 || {
        echo "screenshots: $name failed:" >&2
        cat "$work/$name.log" >&2
        return 1
    }
    cp "$work/$name.png" "$out/$name.png"
    echo "$out/$name.png"
}

level() {  # level LEVEL [grid args...]: a level scene with money to spend
    local l=$1
    shift
    echo "prefs set Level_map int $l"
    echo "prefs set real_level int $l"
    echo "prefs set Money string 25000000"
    echo "prefs set LevelNotice_$l int 1"  # the new-level notice has its own picture
    [ $# -gt 0 ] && grid "$l" "$@"
    # Through the loading scene, as the game starts.
    echo "scene load 0"
    echo "run 1.5"
}

# Phone 9:16, tall phone 9:19.5, tablet 3:4; small enough to keep in the repository.
P="360 640" T="360 780" B="450 600"
printf 'scene load 0\nrun 0.2\n' | shot loading $P
for l in 1 2 3 4; do
    printf 'prefs set Level_map int %s\nprefs set real_level int %s\nscene load 0\nrun 6\n' "$l" "$l" |
        shot "level${l}_fresh" $P
done
{ level 1 3 7 33 7; echo "run 12"; } | shot level1_grown $P
{ level 2 7 6 21 9; echo "run 12"; } | shot level2_grown $P
{ level 3 3 5 33 4; echo "run 12"; } | shot level3_grown $P
{ level 4 5 5 27 6; echo "run 12"; } | shot level4_grown $P
{ level 1 2 4 12 3; echo "run 4"; echo "call PrintMachine.点击合成按钮"; echo "run 0.35"; } | shot merge $P
# The hint comes after 25 s without a tap.
{ level 2 7 6 21 9; echo "run 12"; echo "set GameManager.tipTime 30"; echo "frames 3"; } | shot tap_hint $P
{ level 1 2 4 12 3; echo "run 3"; echo "call OptionManager.OnClickOption"; echo "run 0.5"; } | shot panel_settings $P
{ echo "prefs set mixtime int 2"; level 1 2 4 12 3; echo "run 3"; echo "click UIRoot/RankBtn/Button"; echo "run 0.5"; } |
    shot panel_ranking $P
{ level 1 2 4 12 3; echo "run 3"; echo "call PrintMachine.显示升级钱面板"; echo "run 0.5"; } | shot panel_cash_up $P
{ level 2 4 3 12 4; echo "run 3"; echo "call DollorSpawnMove.展示三种技能面板中的一种 3"; echo "run 0.5"; } |
    shot panel_boost_offer $P
{ level 1 2 4 12 3; echo "run 3"; echo "call DollorSpawnMove.点击显示面板"; echo "run 0.5"; } | shot panel_cup_tip $P
printf 'prefs set Level_map int 2\nprefs set real_level int 2\nscene load 0\nrun 2\n' | shot popup_new_level $P
{ echo "prefs set mixtime int 2"; level 1 2 4 12 3; echo "run 3"; echo "call MissionSystem.增加数据 m_adddollars 3"; echo "click UIRoot/MissionBtn/Button"; echo "run 0.5"; } |
    shot panel_missions $P
# The cup challenge: paid from the line's CUPS button, the first challenge won.
cup() {
    echo "prefs set mixtime int 2"
    echo "prefs set MaxCashValue int 20"
    level 1 2 4 4 2
    echo "click UIRoot/Upgrades/CupEntry/Cup/Button"
    echo "click UIRoot/LinePanels/CupTip/Box/Pay"
    echo "run 2.2"
    echo "tap 360 640"
    echo "run 6"
}
cup | shot cup_find_the_ball $P
{
    cup
    echo "let r call CupChallenge.RightCup"
    echo 'let x call CupChallenge.CupScreenX $r'
    echo 'let y call CupChallenge.CupScreenY $r'
    echo 'tap $x $y'
    echo "run 2.5"
} | shot cup_passed $P
# The top room of the idle layout.
{
    level 1
    echo "set SdkInit.GameOpt5 1"
    # The way in shows on a line that has grown a little.
    echo "prefs set mp_gao int 3"
    echo "prefs set mixtime int 2"
    echo "prefs set addspace int 1"
    echo "call GameManager.回到第一关"
    echo "frames 2"
    echo "click UIRoot/Upgrades/TopRoomBtn"
    echo "run 2"
} | shot top_room $P
{ level 1 3 7 33 7; echo "run 12"; } | shot tall_level1 $T
{ level 2 7 6 21 9; echo "run 12"; } | shot tall_level2 $T
{ level 1 3 7 33 7; echo "run 12"; } | shot tablet_level1 $B
{ level 2 7 6 21 9; echo "run 12"; } | shot tablet_level2 $B
