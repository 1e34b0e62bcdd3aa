// Preview renderer throughput against markdown-it, in one Node process, and
// the growth of its cost on pathological input. Run with `npm run bench`.
// Sizes are UTF-8 bytes; MB/s means 10^6 bytes per second.
import MarkdownIt from 'markdown-it';
import { setFlagsFromString } from 'node:v8';
import { runInNewContext } from 'node:vm';
import { renderMarkdown } from '../src/markdown/markdown';

// A full collection before each measurement, so that garbage left by the
// previous input is not billed to the next one.
setFlagsFromString('--expose-gc');
const collect = runInNewContext('gc') as () => void;

const markdownIt = new MarkdownIt();
const renderers: Array<[name: string, render: (text: string) => string]> = [
  ['ours', renderMarkdown],
  ['markdown-it', (text) => markdownIt.render(text)],
];

// One day of work, written the way our users write it.
function dailyReport(day: number): string {
  return `# 日報 2026-01-${String(day).padStart(2, '0')}

## 本日の作業

- 顧客向け**提案資料**の修正（第${day}版）
- 定例会議の議事録作成、\`docs/minutes.md\` に保存
- [社内ポータル](https://portal.example.co.jp/news?id=${day}&lang=ja) の更新確認
* 問い合わせ対応 3 件（うち 1 件は *要確認*）
+ ~~旧システムの移行作業~~ → 来週に延期

## 進捗

| 項目 | 担当 | 状態 | 備考 |
|:---|:---:|---:|---|
| 提案資料 | 田中 | 80% | レビュー待ち |
| 議事録 | 佐藤 | 完了 | 共有済み |
| 移行計画 | 鈴木 | 30% | **遅延** |

## タスク

- [x] 朝会への参加
- [x] メールの確認と返信
- [ ] 見積書の作成
- [ ] 来週の計画を立てる

## 打ち合わせ

### 10:00 定例会議（営業部・開発部）

- 参加者：田中、佐藤、鈴木、高橋、伊藤
- 議題 1：新サービスの**リリース日程**について
  - 開発部より、テスト工程に *二週間* 必要との報告
- 議題 2：問い合わせ窓口の一本化
- 決定事項：リリースは ~~2 月 1 日~~ 2 月 15 日に変更

### 15:00 顧客先訪問（株式会社サンプル）

先方の担当者と、来期の契約更新について意見交換を行った。
価格改定の提案には前向きな反応があり、詳細な見積書を**来週中**に送付することになった。
また、導入済みシステムの操作説明会を追加で開催してほしいとの要望があった。

| 日時 | 内容 | 担当 |
|---|---|---|
| 1/20 | 見積書送付 | 田中 |
| 1/27 | 操作説明会 | 佐藤 |

## メモ

> 先方からの要望：納期を一週間前倒しできないか検討してほしい。
> 次回の打ち合わせで回答する。

\`\`\`sql
SELECT id, name, status FROM tasks WHERE owner = 'tanaka' AND due < '2026-02-01';
\`\`\`

1. 明日の午前中に見積書を仕上げる
2. 午後は移行計画の見直し
3. 夕方に上長へ報告

---

## 課題と対応

1. 問い合わせの回答期限が守れていない → 担当を日替わりで決める
2. 移行作業の手順書が古い → \`wiki/migration\` を**今週中**に更新
3. 会議室の予約が重なる → 共有カレンダーで管理する

> 部長コメント：移行計画の遅れは来週の定例で共有すること。
> 必要なら外部の支援も検討する。

## 明日の予定

- 09:30 見積書の最終確認（\`estimate_v3.xlsx\`）
- 11:00 移行計画のレビュー、**リスク一覧**を更新
- 14:00 新人研修の資料準備
- 16:00 週次報告の作成と送付

所感：今日は割り込みが多く、予定の作業が**半分**しか進まなかった。明日は集中できる時間を確保したい。
参考：[社内Wiki](https://wiki.example.co.jp/pages/${day}) と mailto の連絡先 [窓口](mailto:support@example.co.jp)。
`;
}

function repeatToSize(make: (k: number) => string, bytes: number): string {
  let text = '';
  for (let k = 1; Buffer.byteLength(text) < bytes; k++) text += make(((k - 1) % 28) + 1) + '\n';
  return text;
}

const daily = dailyReport(5);
const monthly = repeatToSize((k) => dailyReport(k).replace('# 日報', '## 週報'), 30 * 1024);
const large = repeatToSize(dailyReport, 1024 * 1024);

type Timing = { msPerRun: number; mbPerSec: number };

function measure(render: (text: string) => string, text: string, minMs = 400): Timing {
  const bytes = Buffer.byteLength(text);
  let sink = 0;
  for (let k = 0; k < 3; k++) sink += render(text).length; // warm-up
  collect();
  // Median of several batches, each long enough to dwarf the timer's grain.
  const batches: number[] = [];
  let runs = 1;
  for (;;) {
    const t0 = performance.now();
    for (let k = 0; k < runs; k++) sink += render(text).length;
    const ms = performance.now() - t0;
    if (ms >= minMs / 8) break;
    runs *= 2;
  }
  const deadline = performance.now() + minMs;
  while (batches.length < 5 || performance.now() < deadline) {
    const t0 = performance.now();
    for (let k = 0; k < runs; k++) sink += render(text).length;
    batches.push((performance.now() - t0) / runs);
  }
  if (sink === 0) throw new Error('renderer produced nothing');
  batches.sort((a, b) => a - b);
  const msPerRun = batches[Math.floor(batches.length / 2)]!;
  return { msPerRun, mbPerSec: bytes / 1e6 / (msPerRun / 1000) };
}

const fmt = (x: number, digits = 1) => x.toFixed(digits).padStart(8);
let missed = 0;

console.log('Throughput (MB/s, higher is better)');
console.log('input                      bytes      ours  markdown-it   ratio');
for (const [name, text] of [
  ['daily report', daily],
  ['monthly report', monthly],
  ['1 MiB of reports', large],
] as const) {
  // Both in turns, each at its least disturbed turn, as for the inputs below.
  const best = renderers.map(() => Infinity);
  for (let turn = 0; turn < 3; turn++) {
    renderers.forEach(([, render], k) => (best[k] = Math.min(best[k]!, measure(render, text, 200).msPerRun)));
  }
  const [ours, theirs] = best.map((ms) => ({ mbPerSec: Buffer.byteLength(text) / 1e6 / (ms / 1000) }));
  const ratio = ours!.mbPerSec / theirs!.mbPerSec;
  if (ratio < 1.5) missed++;
  console.log(
    `${name.padEnd(22)}${String(Buffer.byteLength(text)).padStart(9)}  ${fmt(ours!.mbPerSec)}  ${fmt(theirs!.mbPerSec)}    ${fmt(ratio, 2)}x`,
  );
}

// Pathological inputs: each is built for a size n and measured at N, 2N and 4N.
const pathological: Array<[name: string, n: number, make: (n: number) => string]> = [
  ['* run', 100_000, (n) => 'a' + '*'.repeat(n) + 'a'],
  ['*a alternating', 100_000, (n) => '*a'.repeat(n / 2)],
  ['[ run', 100_000, (n) => 'a' + '['.repeat(n) + 'a'],
  ['[a]( unclosed links', 100_000, (n) => '[a]('.repeat(n / 4)],
  ['` run', 100_000, (n) => 'a' + '`'.repeat(n) + 'a'],
  ['`a alternating', 100_000, (n) => '`a'.repeat(n / 2) + '``'],
  ['| run', 100_000, (n) => 'a' + '|'.repeat(n) + 'a'],
  ['| run over a separator', 100_000, (n) => '|'.repeat(n) + '\n---|---\n' + '|'.repeat(n)],
  ['~ run', 100_000, (n) => 'a' + '~'.repeat(n) + 'a'],
  ['~~a alternating', 100_000, (n) => '~~a'.repeat(n / 3)],
  ['# run', 100_000, (n) => '#'.repeat(n) + ' a'],
  ['long plain runs, one mark', 100_000, (n) => ('x'.repeat(300) + '&').repeat(Math.floor(n / 301)) + '*'],
  ['nested > lines', 10_000, (n) => Array.from({ length: n }, (_v, k) => '>'.repeat(1 + (k % 50)) + ' 引用').join('\n')],
  ['table row of n columns', 5_000, (n) => {
    const row = (cell: string) => '|' + Array.from({ length: n }, () => cell).join('|') + '|';
    return row(' 見出し ') + '\n' + row('---') + '\n' + row(' **値** ');
  }],
];

console.log('\nPathological input (ms per run at N and 2N; growth T(2N)/T(N), linear is 2; T(4N)/T(2N) beside it)');
console.log('input                         N      ours N    ours 2N  growth  4N/2N   markdown-it N  ratio   markdown-it growth');
// `npm run bench -- <words>` measures only the inputs whose names contain them.
const only = process.argv.slice(2).join(' ');
for (const [name, n, make] of pathological.filter(([name]) => name.includes(only))) {
  const sizes = [make(n), make(2 * n), make(4 * n)];
  const growthOf = (render: (text: string) => string, turns: number, count: number) => {
    const times = sizes.slice(0, count).map(() => [] as number[]);
    for (let turn = 0; turn < turns; turn++) {
      for (let k = 0; k < count; k++) times[k]!.push(measure(render, sizes[k]!, 60).msPerRun);
    }
    // The least disturbed turn of each size: other work on the machine only
    // ever adds time, and it must not be read as growth.
    const [one, two, four] = times.map((xs) => Math.min(...xs));
    return { one: one!, two: two!, four: four ?? NaN };
  };
  const ours = growthOf(renderMarkdown, 7, 3);
  const theirs = growthOf(renderers[1]![1], 1, 2);
  const growth = ours.two / ours.one;
  const ratio = theirs.one / ours.one;
  if (growth > 2.2) missed++;
  if (ratio < 1.5) missed++;
  console.log(
    `${name.padEnd(24)}${String(n).padStart(8)} ${fmt(ours.one, 3)}  ${fmt(ours.two, 3)}  ${fmt(growth, 2)} ${fmt(ours.four / ours.two, 2)}      ${fmt(theirs.one, 3)}  ${fmt(ratio, 2)}x  ${fmt(theirs.two / theirs.one, 2)}`,
  );
}

console.log(
  missed === 0
    ? '\nAll targets met: at least 1.5x markdown-it throughput, growth at most 2.2.'
    : `\n${missed} target(s) missed (1.5x markdown-it throughput, growth at most 2.2).`,
);
