// dialogs.js: the page's dialogs (index.html's <dialog> elements, each a
// form whose buttons close it with their value): a question before a game
// is thrown away, the result of a game, and the text of a game to load.
'use strict';

const $ = (id) => document.getElementById(id);

// Shows dialog and resolves to the value of the button that closed it
// ('' for Escape). fAccept(szValue) may keep it open (an error to mend).
function Show(dialog, fAccept = () => true) {
  return new Promise((resolve) => {
    const form = dialog.querySelector('form');
    const OnSubmit = (e) => {
      if (!fAccept(e.submitter?.value ?? ''))
        e.preventDefault();
    };
    form.addEventListener('submit', OnSubmit);
    dialog.addEventListener('close', () => {
      form.removeEventListener('submit', OnSubmit);
      resolve(dialog.returnValue);
    }, { once: true });
    dialog.returnValue = '';
    dialog.showModal();
  });
}

export function FOpen() {
  return [...document.querySelectorAll('dialog')].some((dialog) => dialog.open);
}

// A yes-or-no question: resolves to true for yes.
export async function FConfirm(szText, szYes, szNo) {
  $('confirm-text').textContent = szText;
  $('confirm-yes').textContent = szYes;
  $('confirm-no').textContent = szNo;
  return (await Show($('confirm-dialog'))) === 'yes';
}

// The result of a game: resolves to 'new', 'copy' or 'close'.
export async function SzResultChoice(szTitle, szText) {
  $('result-title').textContent = szTitle;
  $('result-text').textContent = szText;
  return (await Show($('result-dialog'))) || 'close';
}

// A FEN or PGN pasted: resolves to {game, szHow} ('analyse' or 'play'), or
// null. GameOfText(sz) gives {game} or {szError}, which the dialog shows;
// szWarning (or null) says what loading throws away.
export async function LoadChoice(GameOfText, szWarning) {
  const textarea = $('load-text');
  const error = $('load-error');
  error.textContent = '';
  $('load-warning').textContent = szWarning ?? '';
  $('load-warning').hidden = !szWarning;
  let game = null;
  const szHow = await Show($('load-dialog'), (szValue) => {
    if (szValue !== 'analyse' && szValue !== 'play')
      return true;
    const result = GameOfText(textarea.value);
    error.textContent = result.szError ?? '';
    game = result.game ?? null;
    return game !== null;
  });
  return game && (szHow === 'analyse' || szHow === 'play') ? { game, szHow } : null;
}
