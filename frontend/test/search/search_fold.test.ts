import { describe, expect, it } from 'vitest';
import { findAll, foldText } from '../../src/search/search_fold';

describe('the page folds as the search does', () => {
  const rows: Array<{ name: string; text: string; query: string; matches: Array<[number, number]> }> = [
    { name: 'case', text: 'API and api', query: 'Api', matches: [[0, 3], [8, 11]] },
    { name: 'full-width letters', text: 'ＡＢＣ社', query: 'abc', matches: [[0, 3]] },
    { name: 'full-width digits', text: '第１２回', query: '12', matches: [[1, 3]] },
    { name: 'half-width katakana', text: 'ﾃｽﾄ環境', query: 'テスト', matches: [[0, 3]] },
    { name: 'voiced half-width katakana is one unit', text: 'ｶﾞｽ', query: 'ガ', matches: [[0, 2]] },
    { name: 'hiragana is not katakana', text: 'てすと', query: 'テスト', matches: [] },
    { name: 'surrogate pairs before the match', text: '😀😀abc', query: 'ABC', matches: [[4, 7]] },
    { name: 'an emoji as the query', text: 'a😀b😀', query: '😀', matches: [[1, 3], [4, 6]] },
    { name: 'no match across a line break', text: '会\n議', query: '会議', matches: [] },
    { name: 'a query of spaces finds nothing', text: 'a b', query: '  ', matches: [] },
    { name: 'sharp s folds to ss', text: 'Straße', query: 'STRASSE', matches: [[0, 6]] },
  ];
  for (const row of rows) {
    it(row.name, () => {
      expect(findAll(row.text, row.query)).toEqual(row.matches);
    });
  }

  it('maps each folded unit back to its original stretch', () => {
    const folded = foldText('Aｶﾞ㍿');
    expect(folded.text).toBe('aガ株式会社');
    expect(folded.from).toEqual([0, 1, 3, 3, 3, 3]);
    expect(folded.to).toEqual([1, 3, 4, 4, 4, 4]);
  });
});
